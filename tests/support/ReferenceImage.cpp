/*
 * Compares a picture with a PNG kept in the source tree and, when too many pixels differ, writes
 * the actual picture and a marked difference image to a folder beside the test program. With
 * GLIMMET_UPDATE_REFERENCES set to 1, the same call stores the picture as the new reference and
 * succeeds without comparing. A separate check gives the largest channel difference between two
 * pictures in memory, with no files involved.
 */
#include "tests/support/ReferenceImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>

// Defined per test program by the build.
extern const char *const glimmetSourceDir;

namespace TestSupport {

namespace {

bool updatingReferences()
{
    return qEnvironmentVariable("GLIMMET_UPDATE_REFERENCES") == QLatin1String("1");
}

bool writePng(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only at commit(), so a failed encode leaves an earlier picture
    // as it was.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// Differing pixels in red over a faded copy of the reference, so a reviewer sees where.
QImage differenceImage(const QImage &reference, const QImage &actual, int channel, qint64 &differing)
{
    // Both pictures must be ARGB32 and of one size: rows are read as QRgb, and the loops run by
    // the reference's size alone.
    QImage difference(reference.size(), QImage::Format_ARGB32);
    differing = 0;
    for (int y = 0; y < reference.height(); ++y) {
        const auto *expected = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        const auto *got = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(difference.scanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = expected[x];
            const QRgb b = got[x];
            // A difference equal to the tolerance still passes: with 2, 100 against 102 is fine
            // and 103 counts. One channel beyond it is enough, alpha included.
            const bool differs = std::abs(qRed(a) - qRed(b)) > channel || std::abs(qGreen(a) - qGreen(b)) > channel
                || std::abs(qBlue(a) - qBlue(b)) > channel || std::abs(qAlpha(a) - qAlpha(b)) > channel;
            if (differs) {
                ++differing;
                out[x] = qRgb(255, 0, 0);
            } else {
                // Squeezes the greys into 192 to 255 (black gives 192, white 192 + 63), so the red
                // pixels stand out.
                const int grey = 192 + qGray(a) / 4;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return difference;
}

QString failureFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reference-failures");
}

} // namespace

QString referencePicturesFolder()
{
    return QString::fromUtf8(glimmetSourceDir) + QStringLiteral("/tests/data/reference");
}

::testing::AssertionResult matchesReference(
    const QImage &picture, const QString &name, const ReferenceTolerance &tolerance)
{
    const QString path = referencePicturesFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
    // Checked before the update branch, so a null picture cannot replace a reference.
    if (actual.isNull())
        return ::testing::AssertionFailure() << "no picture to compare with " << path.toStdString();
    if (updatingReferences()) {
        if (!writePng(actual, path))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess() << "wrote " << path.toStdString();
    }
    // A name with a slash lies in a subfolder of the references, but its failure pictures share
    // one folder: "a/b" becomes "a-b-actual.png".
    const QString flat = QString(name).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString actualPath = failureFolder() + QLatin1Char('/') + flat + QStringLiteral("-actual.png");
    QImageReader reader(path);
    const QImage reference = reader.read().convertToFormat(QImage::Format_ARGB32);
    // A file that cannot be decoded ends here too, as a failed read gives a null image and
    // converting it keeps it null.
    if (reference.isNull()) {
        writePng(actual, actualPath);
        return ::testing::AssertionFailure()
            << "no reference picture " << path.toStdString()
            << " (scripts/update-reference-pictures writes it); the actual one is " << actualPath.toStdString();
    }
    if (reference.size() != actual.size()) {
        writePng(actual, actualPath);
        return ::testing::AssertionFailure()
            << name.toStdString() << ": " << actual.width() << "x" << actual.height() << " where the reference is "
            << reference.width() << "x" << reference.height() << "; the actual one is " << actualPath.toStdString();
    }
    qint64 differing = 0;
    const QImage difference = differenceImage(reference, actual, tolerance.channel, differing);
    // The cast rounds down: a fraction of 0.001 on 50x30 gives 1.5, so 1 pixel may differ.
    const qint64 allowed = qint64(tolerance.differingFraction * double(actual.width()) * double(actual.height()));
    if (differing <= allowed)
        return ::testing::AssertionSuccess();
    const QString differencePath = failureFolder() + QLatin1Char('/') + flat + QStringLiteral("-difference.png");
    writePng(actual, actualPath);
    writePng(difference, differencePath);
    return ::testing::AssertionFailure() << name.toStdString() << ": " << differing << " pixels differ by more than "
                                         << tolerance.channel << " (at most " << allowed << " may); see "
                                         << actualPath.toStdString() << " and " << differencePath.toStdString();
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    // One more than two channels can differ by, so a size mismatch exceeds any limit up to 255.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // pixel() gives a QRgb whatever the image's format, so neither picture needs
            // converting first.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return largest;
}

} // namespace TestSupport
