// The conventions of the application's JSON files: compact JSON, slashes unescaped, timestamps as
// formatTimestamp text, every save an atomic replacement with mode 0600.
#pragma once

#include "core/foundation/Errors.h"
#include "core/foundation/JSONCodec.h"
#include "core/foundation/JSONValue.h"

#include <QString>

#include <optional>

namespace vantrop {

class JsonFile {
public:
    // The decoded record, or nothing when the file cannot be read, is no JSON or does not decode.
    template <class T> static std::optional<T> load(const QString& path)
    {
        const std::optional<JSONValue> value = read(path);
        if (!value)
            return std::nullopt;
        try {
            return decodeJSON<T>(*value);
        } catch (const JSONDecodeError&) {
            return std::nullopt;
        }
    }

    // Encodes the record and replaces the file atomically; an encoding error leaves the file untouched.
    template <class T> static void save(const T& value, const QString& path) { write(encodeJSON(value), path); }

    // Replaces the file with the compact text of the value: the file holds the old or the new content, never a
    // part, and a failed write (a full disk) leaves the old one. Throws std::filesystem::filesystem_error when the
    // file cannot be written.
    static void write(const JSONValue& value, const QString& path);

    // The parsed value, or nothing when the file cannot be read or is not exactly one JSON value. Removes the
    // temporary files that saves killed before they finished left beside the file.
    static std::optional<JSONValue> read(const QString& path);

    // Removes what saves of the file that never finished left behind: temporary files over a minute old.
    static void removeStaleTemporaries(const QString& path);
    // Removes every temporary file of the file's saves, for when no save of it runs (its content was cleared).
    static void removeTemporaries(const QString& path);
};

} // namespace vantrop
