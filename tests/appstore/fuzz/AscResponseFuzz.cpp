// Bodies App Store Connect answers with, from anywhere: the error document gives a
// message or none, and an upload operation decodes or fails with a decoding error;
// nothing else escapes. What parses is shallow enough to copy and write out. A framed
// input (tests/support/FuzzReply.h) reaches the parser through the reply size cap.
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryClient.h"
#include "tests/support/FuzzReply.h"

namespace {

void readAscResponse(const QByteArray &input)
{
    const auto message = ASCAPIClient::errorMessage(input);
    GLIMMET_FUZZ_CHECK(!message || !message->isEmpty());
    const auto summary = ASCLibraryClient::errorSummary(input);
    GLIMMET_FUZZ_CHECK(!summary || !summary->isEmpty());
    try {
        const auto document = ASCJson::parse(input);
        const ASCJson::Json copy = document;
        GLIMMET_FUZZ_CHECK(copy.dump(-1, ' ', false, ASCJson::Json::error_handler_t::replace).size() > 0);
        const auto *operations = document.is_object() ? ASCJson::optionalArray(document, "uploadOperations") : nullptr;
        if (operations) {
            for (const auto &entry : *operations)
                (void)ASCAPIClient::UploadOperation::fromJson(entry);
        } else {
            (void)ASCAPIClient::UploadOperation::fromJson(document);
        }
    } catch (const ASCDecodingError &) {
    }
}

} // namespace

GLIMMET_FUZZ_TARGET(AscResponse, "tests/appstore/fuzz/AscResponse")
{
    if (!FuzzReply::isFramed(input))
        readAscResponse(input);
    else if (const auto body = FuzzReply::deliver(input))
        readAscResponse(*body);
}
