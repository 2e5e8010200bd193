/*
 * Gives each template test its own state on disk and builds the packages that go into it. Set-up
 * removes the user templates folder and makes a registry that gets the resources path through a
 * callback. The record helpers build JSON, which the package writers wrap in a document and save
 * under the folder the test picks.
 */
#pragma once

#include "TemplatesTestSupport.h"
#include "model/templates/InstalledTemplateRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// A resources folder of its own and an empty user templates folder per test, with
// helpers that write template packages into either.
class TemplatePackageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This path is the same for all tests, so leftovers of an aborted run go first. The folder
        // stays absent until a helper writes into it.
        QDir(InstalledTemplateRegistry::userTemplatesDirectory()).removeRecursively();
        registry = std::make_unique<InstalledTemplateRegistry>([this] { return resources.path(); });
    }
    void TearDown() override { QDir(InstalledTemplateRegistry::userTemplatesDirectory()).removeRecursively(); }

    static QString userFolder() { return InstalledTemplateRegistry::userTemplatesDirectory(); }
    QString shippedFolder(const QString &sub = QStringLiteral("Templates")) const { return resources.filePath(sub); }

    // An artboard record named `name` with the given sequence index (none when negative).
    static nlohmann::json artboard(const QString &name, int sequenceIndex = -1)
    {
        nlohmann::json record = artboardRecordJson();
        // The base record has a fixed id; a fresh one keeps two artboards of a document from
        // sharing it.
        record["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        record["name"] = name.toStdString();
        // Zero is a real index and is written; the default of -1 leaves the key out.
        if (sequenceIndex >= 0)
            record["sequenceIndex"] = sequenceIndex;
        return record;
    }
    static nlohmann::json variantOf(const nlohmann::json &base, const char *code)
    {
        nlohmann::json record = artboard(QStringLiteral("Variant"));
        // The link is by id, so the base must be the very record that goes into the document.
        record["parentID"] = base["id"];
        record["variation"] = { { "kind", "language" }, { "code", code } };
        return record;
    }
    static QByteArray documentBytes(const nlohmann::json &artboards)
    {
        const nlohmann::json document { { "schemaVersion", 1 }, { "artboards", artboards } };
        return QByteArray::fromStdString(document.dump());
    }
    // "<folder>/<name>.glimmet" with "Document.json" holding the bytes; its path.
    static QString writePackage(const QString &folder, const QString &name, const QByteArray &document)
    {
        // The name is taken whole, extension included: "A.glimmet" in "/t" gives "/t/A.glimmet".
        const QString package = folder + QLatin1Char('/') + name;
        QDir().mkpath(package);
        QFile file(package + QStringLiteral("/Document.json"));
        file.open(QIODevice::WriteOnly);
        file.write(document);
        return package;
    }
    static QString writePackage(const QString &folder, const QString &name, const nlohmann::json &artboards)
    {
        return writePackage(folder, name, documentBytes(artboards));
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Declared before the registry and so destroyed after it, because the registry's callback
    // reads this path.
    QTemporaryDir resources;
    std::unique_ptr<InstalledTemplateRegistry> registry;
};
