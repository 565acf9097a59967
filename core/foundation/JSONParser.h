#pragma once

#include "core/foundation/Errors.h"
#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vantrop {

// Reads RFC 8259 JSON from UTF-8 bytes in one pass. A leading byte-order mark is skipped; at most 512 arrays and
// objects may be open at once; lone \u surrogates and ill-formed UTF-8 become U+FFFD; a repeated member name
// keeps its first place and takes the last value. Any failure throws JSONParseError and returns nothing partial.
// A large document's containers come from one arena and its strings are slices of shared blocks of text (at most
// 32 KiB each): a part kept after the document died holds that memory until it goes too.
class JSONParser {
public:
    static constexpr int maxDepth = 512;

    static JSONValue parse(QByteArrayView bytes);
    static JSONValue parse(const QByteArray& bytes) { return parse(QByteArrayView(bytes)); }
    static JSONValue parse(const char* utf8) { return parse(QByteArrayView(utf8)); }
    // Parses the text's UTF-8 bytes.
    static JSONValue parse(const QString& text);
};

} // namespace vantrop
