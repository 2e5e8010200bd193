/*
 * Shared fixtures for the duo tests: runtimes built from the shipped resources, sources with a
 * calibration written by the test, and a texture loader driven by hand. ManualLoader swaps the
 * loader that VXDuoRuntime holds statically, so a test creates it before requesting images and
 * keeps one at a time.
 */
#pragma once

#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/devices/DuoDeviceModel.h"
#include "render/devices/VXDuoRuntime.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace DuoTest {

inline QString shippedCalibrationPath()
{
    return FileLocations::resourcePath(VXDuoConfiguration::calibrationResourceName);
}

inline nlohmann::json shippedCalibration()
{
    QFile file(shippedCalibrationPath());
    // A failed open is recorded but doesn't stop the function; parse then throws on the empty
    // text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return nlohmann::json::parse(file.readAll().toStdString());
}

// A source whose calibration is the given text, in a folder of its own.
class Calibration
{
public:
    explicit Calibration(const std::string &text)
    {
        QFile file(m_dir.filePath(VXDuoConfiguration::calibrationResourceName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }
    explicit Calibration(const nlohmann::json &json)
        : Calibration(json.dump())
    {
    }

    [[nodiscard]] VXDuoRuntime::Source source() const
    {
        // The URL points into m_dir, which QTemporaryDir deletes together with this object.
        return *VXDuoRuntime::Source::fromResourceURL(QUrl::fromLocalFile(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
};

inline VXDuoRuntime::Source shippedSource()
{
    return *VXDuoRuntime::Source::fromResourceURL(QUrl::fromLocalFile(FileLocations::resources()));
}

inline std::shared_ptr<VXDuoRuntime> makeRuntime()
{
    return std::make_shared<VXDuoRuntime>(DuoDeviceModel::make(), shippedSource());
}

// The pictures are all the same red square, so tests tell textures apart by pointer and not by
// content.
inline VXDuoRuntime::Texture texture()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return Scene3DTexture::make(image);
}

// Holds every read until the test answers it, so the order of completions is the test's.
class ManualLoader
{
public:
    struct Read {
        QString what; // a file path, or a resource name
        VXDuoRuntime::TextureLoader::Completion completion;
        bool answered = false;
    };

    ManualLoader()
    {
        // Placeholders are shared between runtimes; one left by an earlier test would be reused
        // here and its read never counted.
        VXDuoRuntime::resetPlaceholdersForTesting();
        VXDuoRuntime::TextureLoader loader;
        // The lambdas hold this object's address. That is why the destructor has to take the
        // loader out again and why copying is forbidden.
        loader.loadFile = [this](const QUrl &url, VXDuoRuntime::TextureLoader::Completion done) {
            m_reads.push_back({ url.toLocalFile(), std::move(done) });
        };
        loader.loadResource = [this](const QString &name, VXDuoRuntime::TextureLoader::Completion done) {
            m_reads.push_back({ name, std::move(done) });
        };
        VXDuoRuntime::setTextureLoader(loader);
    }
    ~ManualLoader()
    {
        VXDuoRuntime::resetTextureLoader();
        VXDuoRuntime::resetPlaceholdersForTesting();
    }
    ManualLoader(const ManualLoader &) = delete;
    ManualLoader &operator=(const ManualLoader &) = delete;

    [[nodiscard]] int count(const QString &what) const
    {
        int n = 0;
        for (const auto &read : m_reads)
            n += read.what == what;
        return n;
    }
    [[nodiscard]] std::size_t size() const { return m_reads.size(); }
    [[nodiscard]] const QString &what(std::size_t i) const { return m_reads.at(i).what; }

    // Answers the oldest unanswered read of `what`.
    void answer(const QString &what, VXDuoRuntime::Texture texture)
    {
        for (std::size_t i = 0; i < m_reads.size(); ++i) {
            if (m_reads[i].what == what && !m_reads[i].answered) {
                m_reads[i].answered = true;
                // Marked and copied before the call, because a completion may start the next read.
                // That appends to m_reads and can move its elements, which would leave a reference
                // into the vector dangling.
                auto completion = m_reads[i].completion;
                completion(std::move(texture));
                return;
            }
        }
        ADD_FAILURE() << "no pending read of " << what.toStdString();
    }

private:
    std::vector<Read> m_reads;
};

} // namespace DuoTest
