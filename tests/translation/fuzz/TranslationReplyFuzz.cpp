// Bodies a cloud model's server answers with, from anywhere: each reader gives outputs or
// fails with its decoding error; nothing else escapes. A framed input
// (tests/support/FuzzReply.h) reaches the readers through the reply size cap.
#include "tests/support/FuzzReply.h"
#include "translation/TranslationOutputs.h"
#include "translation/TranslationProviderError.h"

namespace {

void readTranslationReply(const QByteArray &input)
{
    using Reader = QStringList (*)(const QByteArray &, const TranslationOutputs::Labels &, int);
    for (const Reader read : { &TranslationOutputs::readChatCompletionsReply, &TranslationOutputs::readResponsesReply,
             &TranslationOutputs::readMessagesReply }) {
        for (const TranslationOutputs::Labels &labels : { TranslationOutputs::Labels(),
                 TranslationOutputs::Labels(QStringList { QStringLiteral("title"), QStringLiteral("body") }) }) {
            try {
                (void)read(input, labels, 2);
            } catch (const TranslationProviderError &error) {
                GLIMMET_FUZZ_CHECK(error.kind() == TranslationProviderError::Kind::decodingError);
            }
        }
    }
}

} // namespace

GLIMMET_FUZZ_TARGET(TranslationReply, "tests/translation/fuzz/TranslationReply")
{
    if (!FuzzReply::isFramed(input))
        readTranslationReply(input);
    else if (const auto body = FuzzReply::deliver(input))
        readTranslationReply(*body);
}
