#include "platform/gui/ProcessDefaults.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <sched.h>
#include <unistd.h>

namespace {

int inkedPixels(int pixelSize)
{
    QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Glimmet"));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(row[x]) > 0;
    }
    return inked;
}

// Runs last of the exit handlers registered before it: OpenSSL still works there unless
// its own exit handler, registered later, already tore it down.
void reportWhetherOpenSslStillWorks()
{
    _exit(OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) == 1 ? 0 : 3);
}

} // namespace

// Qt's raster engine draws glyphs above 64 pixels as outlines; a process default that
// changed that once drew no headline at all. This program runs with the defaults applied.
TEST(ProcessDefaults, TextOfEveryHeadlineSizeIsDrawn)
{
    applyProcessDefaults();
    int previous = 0;
    for (const int pixels : { 24, 64, 65, 100, 160, 250 }) {
        SCOPED_TRACE(pixels);
        const int inked = inkedPixels(pixels);
        EXPECT_GT(inked, previous) << "larger text inks more";
        previous = inked;
    }
}

// The software rasteriser and Qt's pool leave a core to the main thread, as many as the
// process may use less one; a rasteriser count the user set stays as it is.
TEST(ProcessDefaults, BackgroundThreadsLeaveACoreToTheMainThread)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int expected = std::max(2, CPU_COUNT(&allowed) - 1);
    EXPECT_EQ(backgroundThreadLimit(), expected);
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), expected);

    const QByteArray chosen = qgetenv("LP_NUM_THREADS");
    ASSERT_FALSE(chosen.isEmpty()) << "the test main applies the defaults before the application";
    qunsetenv("LP_NUM_THREADS");
    applyProcessDefaultsBeforeApplication();
    EXPECT_EQ(qgetenv("LP_NUM_THREADS"), QByteArray::number(expected));
    qputenv("LP_NUM_THREADS", "7");
    applyProcessDefaultsBeforeApplication();
    EXPECT_EQ(qgetenv("LP_NUM_THREADS"), "7");
    qputenv("LP_NUM_THREADS", chosen);
}

// A TLS handshake on Qt's network thread can outlast main(); OpenSSL must still be
// there for it while the process exits, or the exit crashes now and then.
TEST(ProcessDefaults, OpenSslOutlivesTheExitForThreadsStillUsingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(reportWhetherOpenSslStillWorks);
            OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
