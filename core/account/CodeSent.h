// The reply of the endpoints that send an e-mail code.
#pragma once

#include "core/foundation/JSONCodec.h"

namespace vantrop {

struct CodeSent {
    int expiresInSeconds = 0;
    int resendAfterSeconds = 0;

    bool operator==(const CodeSent&) const = default;
};

inline void decodeFields(const JSONFieldReader& reader, CodeSent& sent)
{
    reader.required("expiresInSeconds", sent.expiresInSeconds);
    reader.required("resendAfterSeconds", sent.resendAfterSeconds);
}

inline void encodeFields(JSONFieldWriter& writer, const CodeSent& sent)
{
    writer.field(QStringLiteral("expiresInSeconds"), sent.expiresInSeconds);
    writer.field(QStringLiteral("resendAfterSeconds"), sent.resendAfterSeconds);
}

} // namespace vantrop
