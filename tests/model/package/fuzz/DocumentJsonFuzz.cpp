// A package's "Document.json" from anywhere: reading it makes a payload or throws the
// reader's own error, and a payload it made saves and reads back. The quick parser makes
// exactly what nlohmann's makes, or leaves the bytes to it.
#include "model/core/JsonDecodingError.h"
#include "model/core/JsonParse.h"
#include "model/package/GlimmetFilePayload.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "tests/support/FuzzTarget.h"
#include "tests/support/StrictJson.h"

GLIMMET_FUZZ_TARGET(DocumentJson, "tests/model/package/fuzz/DocumentJson")
{
    if (const auto common = parseCommonJson(std::string_view(input.constData(), std::size_t(input.size())))) {
        nlohmann::json reference;
        bool parsed = true;
        try {
            reference = nlohmann::json::parse(input.constBegin(), input.constEnd());
        } catch (const nlohmann::json::exception &) {
            parsed = false;
        }
        GLIMMET_FUZZ_CHECK(parsed && strictlyEqual(*common, reference));
    }
    GlimmetFilePayload payload;
    try {
        payload = GlimmetFilePayload::decoded(input);
    } catch (const JsonDecodingError &) {
        return;
    }
    (void)payload.skippedElements();
    QByteArray saved;
    try {
        saved = payload.encoded();
    } catch (const SnapshotEncodingError &) {
        // A number read as a double that the record keeps as a float can overflow.
        return;
    }
    bool readBack = true;
    try {
        (void)GlimmetFilePayload::decoded(saved);
    } catch (const JsonDecodingError &) {
        readBack = false;
    }
    GLIMMET_FUZZ_CHECK(readBack);
}
