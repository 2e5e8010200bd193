/*
 * Gathers the symbol names that the product code uses and checks that each has an icon which can
 * be seen. Names come from regular expressions run over the source text and from tables asked at
 * run time. Scanning one text is separate from walking the folders, so the first test can pin down
 * the scanner with a small sample. The second merges both sets, renders the icons under each
 * palette and measures their pixels. The palette is application-wide, so the fixture puts it back.
 */
#include "app/settings/AppearanceCoordinator.h"
#include "app/studio/StudioCommands.h"
#include "app/welcome/OnboardingWindow.h"
#include "backgrounds/FeatureAnnouncement.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/gui/SymbolIcons.h"
#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

extern const char *const glimmetSourceDir;

namespace {

// The product folders whose code shows symbols.
const QStringList symbolAreas { QStringLiteral("app"), QStringLiteral("canvas"), QStringLiteral("ui"),
    QStringLiteral("backgrounds"), QStringLiteral("agent"), QStringLiteral("capture"), QStringLiteral("templates"),
    QStringLiteral("inspector"), QStringLiteral("translation"), QStringLiteral("appstore"), QStringLiteral("model") };

// Accepts "globe" and "rotate.3d" but not "Rename", for the first letter must be lower-case. The
// inner groups do not capture, so the name stays capture 1 in the patterns built from this.
const QString nameGrammar = QStringLiteral(R"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)");
// A literal that could be a symbol name, as code writes it.
const QString literal = QStringLiteral(R"re((?:QStringLiteral\(|u)?"(%1)"\)?)re").arg(nameGrammar);

// Where the code hands a symbol on: the icon lookup, and the fields and parameters the
// code names after symbols.
const QRegularExpression carrier(QStringLiteral(R"(SymbolIcon::|symbol|systemImage|iconName|\.icon\s*=)"),
    QRegularExpression::CaseInsensitiveOption);

void addLiterals(const QString &text, QSet<QString> &names)
{
    static const QRegularExpression any(literal);
    for (auto match = any.globalMatch(text); match.hasNext();)
        names.insert(match.next().captured(1));
}

// The symbol names in one source file: the literals of every statement that hands on a
// symbol, the literal right after a menu title (title, then symbol), and what functions
// named after symbols return. Literals that name keys are not symbols.
QSet<QString> symbolNamesIn(const QString &source)
{
    QString text = source;
    // Comments go first, so that a quoted name or a semicolon in one is not read as code. The line
    // breaks stay, since the patterns for function bodies need them.
    text.remove(QRegularExpression(QStringLiteral("//[^\\n]*")));
    QSet<QString> names;

    // Functions and lambdas in this file that take a symbol: their calls hand one on.
    QStringList callees;
    // Captures the name before a parameter list, or of a lambda being assigned, if a QString or
    // char parameter is called symbol or symbolName: formRow in the sample. The whole text is
    // searched before the statements are, so a call that stands above the definition counts too.
    static const QRegularExpression takesSymbol(QStringLiteral(
        R"((\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\([^()]*\b(?:QString|char)\b[^,()]*\bsymbol(?:Name)?\b[^()]*\))"));
    for (auto match = takesSymbol.globalMatch(text); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (name != QLatin1String("if"))
            callees.append(QRegularExpression::escape(name) + QStringLiteral("\\("));
    }
    // With no callees the pattern is one that cannot match; an empty pattern would match each
    // statement and turn its literals into symbols.
    const QRegularExpression calls(callees.isEmpty() ? QStringLiteral("(?!)") : callees.join(QLatin1Char('|')));

    static const QRegularExpression statement(QStringLiteral("[^;]*;"));
    static const QRegularExpression bodyStart(QStringLiteral(R"(\)\s*(?:const\s*)?(?:override\s*)?\n\{)"));
    // A title starts with a capital and has no full stop. This finds "pencil" in entry("Rename",
    // "pencil"), where nothing in the statement mentions a symbol.
    static const QRegularExpression afterTitle(
        QStringLiteral(R"re((?:tr|QStringLiteral)\("[A-Z][^".]*"\)(?:\.arg\([^()]*(?:\([^()]*\))?\))?,\s*)re")
        + literal);
    static const QRegularExpression key(QStringLiteral(R"(\w+Key\s*=\s*)") + literal);
    for (auto match = statement.globalMatch(text); match.hasNext();) {
        // A statement runs from one semicolon to the next, so the first in a function drags its
        // head along. With the head left on, the parameter symbolName of formRow would make the
        // first statement of its body a carrier.
        QString part = match.next().captured(0);
        // Only the statement itself, not the head of the function it opens.
        part = part.split(bodyStart).constLast();
        // Dropped whole, even if it would pass as a carrier: symbolKey = "symbol" contains the
        // word symbol, yet names a key.
        if (part.contains(QLatin1String("ObjectName")) || key.match(part).hasMatch())
            continue;
        if (carrier.match(part).hasMatch() || calls.match(part).hasMatch())
            addLiterals(part, names);
        for (auto title = afterTitle.globalMatch(part); title.hasNext();)
            names.insert(title.next().captured(1));
    }
    // The head must start a line, and the body ends at the first closing brace in column one. The
    // loop above misses these functions because it cuts off the head: of symbolFor it sees just
    // the return expression.
    static const QRegularExpression symbolFunction(
        QStringLiteral(R"(\n[A-Za-z][^\n(]*[sS]ymbol\w*\([^\n]*\)\s*\n\{(.*?)\n\})"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression returned(QStringLiteral(R"((?:return|\?|:)\s*)") + literal);
    for (auto match = symbolFunction.globalMatch(text); match.hasNext();) {
        const QString body = match.next().captured(1);
        for (auto value = returned.globalMatch(body); value.hasNext();)
            names.insert(value.next().captured(1));
    }
    // The keys under which symbols travel are no symbols.
    names.remove(QStringLiteral("symbol"));
    return names;
}

QSet<QString> symbolNamesInProductCode()
{
    QSet<QString> names;
    for (const QString &area : symbolAreas) {
        QDirIterator files(QString::fromUtf8(glimmetSourceDir) + QLatin1Char('/') + area,
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                names.unite(symbolNamesIn(QString::fromUtf8(file.readAll())));
        }
    }
    return names;
}

// The symbols of the tables that the code keeps.
QSet<QString> symbolNamesOfTables()
{
    QSet<QString> names;
    for (const auto &item : StudioCommands::items())
        names.insert(item.symbol);
    for (const auto &item : OnboardingWindow::featureItems(true))
        names.insert(item.iconName);
    if (const auto &announcement = FeatureAnnouncement::current(); announcement && announcement->systemImage)
        names.insert(*announcement->systemImage);
    QStringList devices = VXModelTransforms::knownAssetNames();
    devices << QStringLiteral("Generic") << QStringLiteral("SomethingElse");
    for (const QString &device : devices)
        names.insert(VXModelTransforms::symbolName(device));
    return names;
}

double symbolIconCoverageLuminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double symbolIconCoverageContrast(const QColor &a, const QColor &b)
{
    const double la = symbolIconCoverageLuminance(a);
    const double lb = symbolIconCoverageLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of the icon's inked pixels, and how many there are.
std::pair<QColor, int> ink(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0;
    double g = 0;
    double b = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alphaF() < 0.5)
                continue;
            r += pixel.redF();
            g += pixel.greenF();
            b += pixel.blueF();
            ++count;
        }
    }
    // Avoids a division by zero for a blank pixmap. The colour is then invalid, so callers have to
    // look at the count.
    if (count == 0)
        return { QColor(), 0 };
    return { QColor::fromRgbF(float(r / count), float(g / count), float(b / count)), count };
}

class SymbolIconCoverage : public ::testing::Test
{
protected:
    const QPalette saved = QApplication::palette();
    // GoogleTest runs this after a failed ASSERT too, so a test that stops half-way does not leave
    // its palette to the next.
    void TearDown() override { QApplication::setPalette(saved); }
};

TEST_F(SymbolIconCoverage, TheScanFindsTheSymbolsOfCallsFieldsAndMenus)
{
    const QSet<QString> found = symbolNamesIn(QStringLiteral(R"(
void draw()
{
    label->setPixmap(SymbolIcon::icon(QStringLiteral("photo.stack")).pixmap(32, 32));
    toast.symbol = QStringLiteral("globe");
    entry(QStringLiteral("Rename"), QStringLiteral("pencil"), [] {});
    widget->setObjectName(QStringLiteral("studio.toolbar"));
    const QString symbolKey = QStringLiteral("symbol");
    row(QStringLiteral("plain.name"));
    formRow(QStringLiteral("number.square"), QStringLiteral("Target Version"));
}

QWidget *formRow(const QString &symbolName, const QString &title)
{
    return nullptr;
}

QString symbolFor(bool spin)
{
    return spin ? QStringLiteral("arrow.clockwise") : QStringLiteral("rotate.3d");
}
)"));
    // The comparison is exact, so it also shows that "studio.toolbar", "symbol" and "plain.name"
    // were left out.
    EXPECT_EQ(found,
        (QSet<QString> { QStringLiteral("photo.stack"), QStringLiteral("globe"), QStringLiteral("pencil"),
            QStringLiteral("arrow.clockwise"), QStringLiteral("rotate.3d"), QStringLiteral("number.square") }));
}

// Every symbol the code shows has an icon of the bundled theme, drawn in a colour that
// stands out from the window in the light and the dark palette alike.
TEST_F(SymbolIconCoverage, EverySymbolTheCodeUsesHasAVisibleIconInBothPalettes)
{
    QSet<QString> used = symbolNamesInProductCode();
    used.unite(symbolNamesOfTables());
    // A scan that finds next to nothing would let the loops below pass without checking much.
    ASSERT_GT(used.size(), 40);
    QSet<QString> all = used;
    for (const QString &name : SymbolIcons::symbolNames())
        all.insert(name);

    for (const QString &name : used)
        EXPECT_FALSE(SymbolIcons::themeName(name).isEmpty()) << "no icon for the symbol " << name.toStdString();
    for (const auto &palette : { AppearanceCoordinator::lightPalette(), AppearanceCoordinator::darkPalette() }) {
        QApplication::setPalette(palette);
        const QColor window = palette.color(QPalette::Window);
        for (const QString &name : all) {
            if (SymbolIcons::themeName(name).isEmpty())
                continue;
            const QIcon icon = SymbolIcon::icon(name);
            ASSERT_FALSE(icon.isNull()) << name.toStdString();
            const auto [color, inked] = ink(icon.pixmap(16, 16));
            // Checked apart from the contrast, because the invalid colour of a blank pixmap reads
            // as black and would pass against a light window.
            EXPECT_GE(inked, 8) << name.toStdString() << " draws nothing";
            // Against a pure white window this allows a luminance of at most 1.05 / 4.5 - 0.05,
            // about 0.18.
            EXPECT_GE(symbolIconCoverageContrast(color, window), 4.5)
                << name.toStdString() << " hardly shows on " << window.name().toStdString();
            const auto [disabled, disabledInk] = ink(icon.pixmap(16, 16, QIcon::Disabled));
            EXPECT_GE(disabledInk, 8) << name.toStdString();
            EXPECT_NE(disabled, color) << name.toStdString() << " looks the same disabled";
        }
    }
}

} // namespace
