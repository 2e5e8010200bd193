/*
 * Times the cleaning of pasted Markdown: one fixed 4,000-character text is built up front, then
 * each iteration asks whether it looks like Markdown and converts it to plain text. Both calls run
 * in every iteration whatever the first one answers, so the reported time is their sum.
 */
#include "appstore/metadata/MetadataMarkdown.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Release notes as a language model writes them: headings, nested bullets, emphasis,
// links and a code fence, repeated to 4,000 characters.
QString metadataMarkdownPaste()
{
    const QString block = QStringLiteral("## What's New in 2.4\n\n"
                                         "- **Faster exports** for every device, up to `2x` quicker\n"
                                         "  - Batches render in the background\n"
                                         "  - [Read more](https://example.com/notes) about it\n"
                                         "1. Fixed a crash when _pasting_ images\n"
                                         "> Thanks to everyone who sent feedback!\n\n"
                                         "```\nsettings --reset\n```\n"
                                         "Visit [www.example.com/](https://example.com) for help.\n\n\n\n");
    QString text;
    // The loop overshoots by less than one block and the cut brings it back, so the last copy may
    // stop in the middle of a construct.
    while (text.size() < 4000)
        text += block;
    text.truncate(4000);
    return text;
}

void BM_CleanMarkdownPaste(benchmark::State &state)
{
    const QString paste = metadataMarkdownPaste();
    for (auto _ : state) {
        const bool markdown = MetadataMarkdown::looksLikeMarkdown(paste);
        QString plain = MetadataMarkdown::plainText(paste);
        benchmark::DoNotOptimize(markdown);
        benchmark::DoNotOptimize(plain);
    }
    // Fixed text: it has to be changed by hand together with the length above.
    state.SetLabel("4,000 characters");
}
BENCHMARK(BM_CleanMarkdownPaste)->Unit(benchmark::kMicrosecond);

} // namespace
