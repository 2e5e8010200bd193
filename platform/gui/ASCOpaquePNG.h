#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

class QImage;

// Every image that goes to App Store Connect, and every flattened export, is a PNG of an
// exact pixel size without an alpha channel. Stateless; safe from any thread.
class ASCOpaquePNG
{
public:
    class Failure : public std::runtime_error
    {
    public:
        explicit Failure(const QString &description);
        [[nodiscard]] QString errorDescription() const { return m_description; }

    private:
        QString m_description;
    };

    // The image composited over opaque white, encoded as RGB; throws Failure.
    [[nodiscard]] static QByteArray prepare(const QImage &image);
    // Throws Failure unless `data` is a PNG of exactly width × height pixels without alpha.
    // Reads the PNG's chunks, not its pixels: meant for bytes just encoded here.
    static void validate(const QByteArray &data, int width, int height);

    ASCOpaquePNG() = delete;
};
