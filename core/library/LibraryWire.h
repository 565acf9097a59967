// The JSON forms of the library's saves: internal to core/library (its .cpp files only).
#pragma once

#include "core/foundation/JSONValue.h"
#include "core/library/LibraryRecords.h"
#include "core/library/LibraryService.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>
#include <utility>

namespace vantrop::libraryWire {

// The words of the text joined by single spaces.
QString normalizeText(QStringView text);
// {"id", "type", "text", "translation"}: the translation only when not blank, cut to 2000 units.
JSONObject entryBody(const QUuid& id, const QString& type, const QString& text,
                     const std::optional<QString>& translation);
// The reply's "id" when it is a UUID text, else the "id" of the posted body.
QUuid savedEntryId(const std::optional<JSONValue>& reply, const JSONObject& body);
// The SaveResult of the (post, text) pairs of one save, in posting order.
SaveResult saveResult(const QList<std::pair<LibraryService::Posted, QString>>& posts);
// The sections (an object, else an empty one) with "citation" set, as compact JSON text.
QString citedSections(const std::optional<JSONValue>& sections, const QString& citation);
// {"entryId", "sections", "schemaVersion": "1.0", "analyzedAt", "updatedAt"}.
JSONValue analysisRecord(const QUuid& entryId, const QString& sections, const QString& at);

} // namespace vantrop::libraryWire
