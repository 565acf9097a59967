// The reply of the endpoints that send an e-mail code.
#pragma once

#include "core/foundation/JSONCodec.h"

#include <QtGlobal>

namespace vantrop {

// Durations in seconds from the moment the reply arrived; 0 when the server leaves one out.
struct CodeSent {
    qint64 expiresInSeconds = 0;
    qint64 resendAfterSeconds = 0;

    bool operator==(const CodeSent&) const = default;
};

inline void decodeFields(const JSONFieldReader& reader, CodeSent& sent)
{
    reader.optional("expiresInSeconds", sent.expiresInSeconds);
    reader.optional("resendAfterSeconds", sent.resendAfterSeconds);
}

inline void encodeFields(JSONFieldWriter& writer, const CodeSent& sent)
{
    writer.field(QStringLiteral("expiresInSeconds"), sent.expiresInSeconds);
    writer.field(QStringLiteral("resendAfterSeconds"), sent.resendAfterSeconds);
}

} // namespace vantrop
