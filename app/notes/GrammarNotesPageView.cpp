#include "app/notes/GrammarNotesPageView.h"

#include "app/notes/GrammarNotesModel.h"
#include "app/notes/GrammarNotesText.h"
#include "core/foundation/L.h"

namespace vantrop {

namespace {

using Failed = GrammarNotesModel::Failed;
using Loading = GrammarNotesModel::Loading;
using SignedOut = GrammarNotesModel::SignedOut;

constexpr qsizetype recordOutputCut = 160;

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

QString count(qint64 number)
{
    return QString::number(number);
}

// The text of a section: "" when blank, else untouched.
QString sectionText(const std::optional<QString>& text)
{
    return text && !notes::isBlank(*text) ? *text : QString();
}

QVariantMap pointCard(const GrammarPointSummary& point)
{
    return {
        {QStringLiteral("id"), idText(point.id)},
        {QStringLiteral("title"), point.title},
        {QStringLiteral("times"),
         localized("notes.point.times", {{QStringLiteral("count"), count(point.occurrences)}})},
        {QStringLiteral("rule"), sectionText(point.rule)},
        {QStringLiteral("lastSeen"),
         point.lastSeenAt ? localized("notes.point.last", {{QStringLiteral("day"), notes::monthDay(*point.lastSeenAt)}})
                          : QString()},
    };
}

QVariantMap recordCard(const WritingRecordSummary& record)
{
    return {
        {QStringLiteral("id"), idText(record.id)},
        {QStringLiteral("place"), notes::monthDay(record.createdAt) + QStringLiteral(" · ") +
                                      notes::sceneLabel(record.scene) + notes::placeSuffix(record.app, record.host)},
        {QStringLiteral("summary"),
         localized("notes.record.summary", {{QStringLiteral("count"), count(record.corrections)},
                                            {QStringLiteral("asked"), count(record.asked)}})},
        {QStringLiteral("output"), notes::cutText(record.output, recordOutputCut)},
    };
}

QVariantMap historyCard(const GrammarOccurrence& occurrence)
{
    const QString corrected = occurrence.correctedSentence.value_or(QString());
    return {
        {QStringLiteral("recordId"), idText(occurrence.recordId)},
        {QStringLiteral("text"), occurrence.sentence.value_or(occurrence.from)},
        {QStringLiteral("corrected"), corrected.isEmpty() ? QString() : QStringLiteral("→ ") + corrected},
        {QStringLiteral("meta"), notes::monthDay(occurrence.at) + notes::placeSuffix(occurrence.app, occurrence.host) +
                                     (occurrence.asked ? localized("notes.asked") : QString())},
    };
}

QVariantMap pointPage(const GrammarPointDetail& detail)
{
    const GrammarPointSummary& point = detail.point;
    QVariantList examples;
    for (const QString& example : notes::stringArray(detail.sections, QStringLiteral("examples")))
        examples.append(QStringLiteral("· ") + example);
    QVariantList noteRows;
    for (const notes::NoteEntry& entry : notes::noteEntries(detail.sections))
        noteRows.append(
            QStringLiteral("· ") + entry.text +
            (entry.day ? localized("notes.point.noteAt", {{QStringLiteral("at"), *entry.day}}) : QString()));
    QVariantList history;
    for (const GrammarOccurrence& occurrence : detail.history)
        history.append(historyCard(occurrence));
    const std::optional<QString> contrast =
        detail.sections ? notes::stringMember(*detail.sections, QStringLiteral("contrast")) : std::nullopt;
    return {
        {QStringLiteral("id"), idText(point.id)},
        {QStringLiteral("title"), point.title},
        {QStringLiteral("categoryLine"),
         localized("notes.point.category", {{QStringLiteral("category"), GrammarCategoryNames::name(point.category)},
                                            {QStringLiteral("count"), count(point.occurrences)}})},
        {QStringLiteral("ruleTitle"), localized("notes.point.rule")},
        {QStringLiteral("rule"), sectionText(notes::ruleText(detail))},
        {QStringLiteral("examplesTitle"), localized("notes.point.examples")},
        {QStringLiteral("examples"), examples},
        {QStringLiteral("contrastTitle"), localized("notes.point.contrast")},
        {QStringLiteral("contrast"), sectionText(contrast)},
        {QStringLiteral("notesTitle"), localized("notes.point.notes")},
        {QStringLiteral("notes"), noteRows},
        {QStringLiteral("historyTitle"),
         history.isEmpty() ? QString()
                           : localized("notes.point.history", {{QStringLiteral("count"), count(history.size())}})},
        {QStringLiteral("history"), history},
        {QStringLiteral("deleteTitle"), localized("notes.point.delete")},
    };
}

QVariantMap recordPage(const GrammarNotesModel::Record& page)
{
    const JSONValue& json = page.json;
    const auto text = [&json](const char* key) { return notes::stringMember(json, QLatin1String(key)); };
    const std::optional<QString> created = text("createdAt");
    const QDateTime date =
        (created ? notes::parseRecordDate(*created) : std::nullopt).value_or(GrammarNotesRecords::distantPast());
    QVariantList items;
    const QList<JSONValue> itemValues = notes::objectArray(json, QStringLiteral("items"));
    for (qsizetype at = 0; at < itemValues.size(); ++at) {
        const JSONValue& item = itemValues[at];
        const OptionalRef<JSONValue> asked = item.member(QStringLiteral("asked"));
        const bool wasAsked = asked && asked->boolValue() == true;
        items.append(QVariantMap{
            {QStringLiteral("title"),
             QString::number(notes::itemOrdinal(item, at)) + QStringLiteral(". ") + notes::changeLine(item)},
            {QStringLiteral("meta"), notes::stringMember(item, QStringLiteral("kind")).value_or(QString()) +
                                         (wasAsked ? localized("notes.asked") : QString())},
            {QStringLiteral("note"), notes::stringMember(item, QStringLiteral("note")).value_or(QString())},
        });
    }
    QVariantList messages;
    for (const JSONValue& message : notes::objectArray(json, QStringLiteral("messages")))
        messages.append(QVariantMap{
            {QStringLiteral("content"), notes::stringMember(message, QStringLiteral("content")).value_or(QString())},
            {QStringLiteral("fromUser"), notes::stringMember(message, QStringLiteral("role")) == QLatin1String("user")},
        });
    return {
        {QStringLiteral("id"), idText(page.id)},
        {QStringLiteral("place"), notes::monthDay(date) + QStringLiteral(" · ") + notes::sceneLabel(text("scene")) +
                                      notes::placeSuffix(text("app"), text("host"))},
        {QStringLiteral("draftTitle"), localized("notes.record.draft")},
        {QStringLiteral("draft"), sectionText(text("draft"))},
        {QStringLiteral("outputTitle"), localized("notes.record.output")},
        {QStringLiteral("output"), sectionText(text("output"))},
        {QStringLiteral("meaningTitle"), localized("notes.record.meaning")},
        {QStringLiteral("meaning"), sectionText(text("meaning"))},
        {QStringLiteral("itemsTitle"),
         items.isEmpty() ? QString()
                         : localized("notes.record.items", {{QStringLiteral("count"), count(items.size())}})},
        {QStringLiteral("items"), items},
        {QStringLiteral("qaTitle"), messages.isEmpty() ? QString() : localized("notes.record.qa")},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("deleteTitle"), localized("notes.record.delete")},
    };
}

QVariantList pointGroupsOf(const GrammarNotesModel::Page& page)
{
    QVariantList groups;
    const auto* points = std::get_if<QList<GrammarPointSummary>>(&page);
    if (!points)
        return groups;
    for (const notes::PointGroup& group : notes::groupedPoints(*points)) {
        QVariantList cards;
        for (const GrammarPointSummary& point : group.points)
            cards.append(pointCard(point));
        groups.append(QVariantMap{
            {QStringLiteral("category"), group.category},
            {QStringLiteral("title"),
             GrammarCategoryNames::name(group.category) + QStringLiteral(" · ") + count(group.points.size())},
            {QStringLiteral("points"), cards},
        });
    }
    return groups;
}

QVariantList recordsOf(const GrammarNotesModel::Page& page)
{
    QVariantList cards;
    if (const auto* records = std::get_if<QList<WritingRecordSummary>>(&page))
        for (const WritingRecordSummary& record : *records)
            cards.append(recordCard(record));
    return cards;
}

QVariantMap pointOf(const GrammarNotesModel::Page& page)
{
    const auto* detail = std::get_if<GrammarPointDetail>(&page);
    return detail ? pointPage(*detail) : QVariantMap();
}

QVariantMap recordOf(const GrammarNotesModel::Page& page)
{
    const auto* record = std::get_if<GrammarNotesModel::Record>(&page);
    return record ? recordPage(*record) : QVariantMap();
}

} // namespace

GrammarNotesPageView::GrammarNotesPageView(GrammarNotesModel& model) : QObject(&model), m_model(model) {}

void GrammarNotesPageView::changed()
{
    m_derived = {};
    Q_EMIT pageChanged();
}

QString GrammarNotesPageView::pageKind() const
{
    static const char* const kinds[] = {"failed", "points", "records", "point", "record", "loading", "signedOut"};
    return QLatin1String(kinds[m_model.page().index()]);
}

QString GrammarNotesPageView::failureMessage() const
{
    const auto* failed = std::get_if<Failed>(&m_model.page());
    return failed ? failed->message : QString();
}

bool GrammarNotesPageView::failureRetry() const
{
    const auto* failed = std::get_if<Failed>(&m_model.page());
    return failed && failed->retry;
}

QVariantList GrammarNotesPageView::pointGroups() const
{
    if (!m_derived.pointGroups)
        m_derived.pointGroups = pointGroupsOf(m_model.page());
    return m_derived.pointGroups->toList();
}

QVariantList GrammarNotesPageView::records() const
{
    if (!m_derived.records)
        m_derived.records = recordsOf(m_model.page());
    return m_derived.records->toList();
}

QVariantMap GrammarNotesPageView::point() const
{
    if (!m_derived.point)
        m_derived.point = pointOf(m_model.page());
    return m_derived.point->toMap();
}

QVariantMap GrammarNotesPageView::record() const
{
    if (!m_derived.record)
        m_derived.record = recordOf(m_model.page());
    return m_derived.record->toMap();
}

QString GrammarNotesPageView::messageText() const
{
    const GrammarNotesModel::Page& page = m_model.page();
    if (std::holds_alternative<Loading>(page))
        return localized("notes.loading");
    if (std::holds_alternative<SignedOut>(page))
        return localized("notes.loginNeeded");
    if (const auto* failed = std::get_if<Failed>(&page))
        return localized("notes.loadFailed", {{QStringLiteral("error"), failed->message}});
    if (const auto* points = std::get_if<QList<GrammarPointSummary>>(&page); points && points->isEmpty())
        return localized("notes.points.empty");
    if (const auto* records = std::get_if<QList<WritingRecordSummary>>(&page); records && records->isEmpty())
        return localized("notes.records.empty");
    return {};
}

QString GrammarNotesPageView::messageButton() const
{
    const GrammarNotesModel::Page& page = m_model.page();
    if (std::holds_alternative<SignedOut>(page))
        return localized("common.login");
    if (const auto* failed = std::get_if<Failed>(&page))
        return failed->retry ? localized("common.retry") : localized("action.back");
    return {};
}

} // namespace vantrop
