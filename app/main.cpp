#include "app/AppServices.h"
#include "canvas/GlimmetDocument.h"
#include "model/package/GlimmetDocumentError.h"
#include "model/core/JsonDecodingError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// The message for a package that could not be opened: our own errors carry the user's
// text; a payload that does not decode is reported with the decoder's reason.
QString openFailureMessage(const QString &path, const std::exception &error)
{
    if (const auto *documentError = dynamic_cast<const GlimmetDocumentError *>(&error))
        return documentError->description();
    return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the correct "
                          "format. (%2)")
        .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationName(QStringLiteral("Glimmet"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMMET_VERSION));
    AppServices::install();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("classic-workspace"), QStringLiteral("Use the classic workspace.")});
    parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("A .glimmet document to open."),
                                 QStringLiteral("[document]"));
    parser.process(app);

    std::shared_ptr<GlimmetDocument> document;
    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty()) {
        const QString path = QFileInfo(arguments.first()).absoluteFilePath();
        try {
            document = GlimmetDocument::open(path);
        } catch (const std::exception &error) {
            const QString message = openFailureMessage(path, error);
            std::fprintf(stderr, "glimmet: %s\n", message.toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QStringLiteral("Glimmet"), message);
            return 1;
        }
    } else {
        document = GlimmetDocument::makeNew();
    }

    QMainWindow window;
    window.setWindowTitle(document->displayName());
    window.resize(1400, 900);
    window.show();
    if (const auto &warning = document->readWarning())
        QMessageBox::warning(&window, warning->title, warning->message);
    const int status = app.exec();
    document->close();
    return status;
}
