#pragma once

// A fuzz target's body, written once beside the tests of its entry point:
//
//   GLIMMET_FUZZ_TARGET(DocumentJson, "tests/model/package/fuzz/DocumentJson")
//   {
//       ... feed `input` to the entry point; a crash, a sanitizer report, an uncaught
//       exception or a failed GLIMMET_FUZZ_CHECK is the finding ...
//   }
//
// Built with GLIMMET_LIBFUZZER it is libFuzzer's entry point (the fuzz_* programs of the
// sanitizer build). Otherwise it is part of its folder's test program, where the test
// FuzzInputs.<Name> feeds it every kept input: the files in "seeds" and in "crashes" of
// the folder named (from the source tree's root). Every input that ever crashed a target
// goes to its "crashes" folder, so the normal build replays it on every run.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#ifdef GLIMMET_LIBFUZZER

#include <cstdio>
#include <cstdlib>

#define GLIMMET_FUZZ_CHECK(condition)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

#define GLIMMET_FUZZ_TARGET(Name, corpusFolder)                                                                        \
    static void Name##FuzzBody(const QByteArray &input);                                                               \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)                                  \
    {                                                                                                                  \
        Name##FuzzBody(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));                \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void Name##FuzzBody(const QByteArray &input)

#else

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

extern const char *const glimmetSourceDir;

#define GLIMMET_FUZZ_CHECK(condition) EXPECT_TRUE(condition) << #condition

namespace FuzzInputs {

// Every file in the folder's "seeds" and "crashes", in name order.
inline QStringList kept(const char *corpusFolder)
{
    QStringList paths;
    const QDir root(QString::fromUtf8(glimmetSourceDir) + QLatin1Char('/') + QString::fromUtf8(corpusFolder));
    for (const QString &part : { QStringLiteral("seeds"), QStringLiteral("crashes") }) {
        const QDir folder(root.filePath(part));
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            paths << file.filePath();
    }
    return paths;
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace FuzzInputs

#define GLIMMET_FUZZ_TARGET(Name, corpusFolder)                                                                        \
    static void Name##FuzzBody(const QByteArray &input);                                                               \
    TEST(FuzzInputs, Name)                                                                                             \
    {                                                                                                                  \
        const QStringList inputs = FuzzInputs::kept(corpusFolder);                                                     \
        ASSERT_FALSE(inputs.isEmpty()) << "no seeds in " << corpusFolder;                                              \
        for (const QString &path : inputs) {                                                                           \
            SCOPED_TRACE(path.toStdString());                                                                          \
            Name##FuzzBody(FuzzInputs::read(path));                                                                    \
        }                                                                                                              \
    }                                                                                                                  \
    static void Name##FuzzBody(const QByteArray &input)

#endif
