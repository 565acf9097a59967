// The writing record: one checked text with its changes as the user kept them, sent with keeps and sentence saves.
#pragma once

#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace vantrop {

// A version 7 UUID for the date (time part 0 before 1970) as lower-case 8-4-4-4-12 text.
QString uuidV7String(const QDateTime& date = QDateTime::currentDateTimeUtc());

// The sentence of `text` that holds the first occurrence of `snippet` (exact search), trimmed and cut to 500
// grapheme clusters; none for an empty snippet or one that does not occur.
std::optional<QString> sentenceAround(const QString& snippet, const QString& text);

// The record as compact JSON text, keys in the server's order. `undone` holds the change indexes the user put back
// completely; `draft` is normalised ("\r\n" to "\n", trimmed, cut to 2000 units without splitting a surrogate
// pair); `output` is written as given.
QString makeRecordJSON(const WriteResult& result, const QSet<int>& undone, const QString& draft, const QString& output,
                       WriteMode mode, WriteScene scene, const std::optional<QString>& app,
                       const std::optional<QString>& host, const QString& id);

} // namespace vantrop
