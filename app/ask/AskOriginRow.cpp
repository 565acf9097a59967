/*
 * Describes where an entry came from as an icon, a line, a tip and an accessible name. Nothing is
 * stored: each getter works from the entry when it is read, and the one signal changed() covers
 * them all, sent for another entry, a change inside it or a new interface language.
 */
#include "app/ask/AskOriginRow.h"

#include "app/ask/AskCaptions.h"
#include "app/ask/AskEntry.h"
#include "app/ui/LanguageWatch.h"
#include "core/foundation/L.h"

namespace vantrop {

AskOriginRow::AskOriginRow(QObject* parent) : QObject(parent)
{
    // The line and the tip are built in the interface language.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &AskOriginRow::changed);
}

void AskOriginRow::setEntry(AskEntry* entry)
{
    if (m_entry == entry)
        return;
    // Otherwise changes of the former entry would still raise changed() here.
    disconnect(m_watch);
    m_entry = entry;
    if (entry)
        m_watch = connect(entry, &AskEntry::changed, this, &AskOriginRow::changed);
    Q_EMIT changed();
}

QString AskOriginRow::iconFor(AskOrigin origin, bool redone)
{
    // Goes before the origin: a typed entry that was redone shows "rotateCw", not "keyboard".
    if (redone)
        return QStringLiteral("rotateCw");
    switch (origin) {
    case AskOrigin::typed:
        return QStringLiteral("keyboard");
    case AskOrigin::pasted:
    case AskOrigin::pasteButton:
        return QStringLiteral("clipboard");
    case AskOrigin::screenshot:
        return QStringLiteral("scanText");
    case AskOrigin::copied:
        return QStringLiteral("copy");
    case AskOrigin::grammarKey:
        return QStringLiteral("spellCheck");
    }
    // The switch has no default, so a compiler can warn about an origin without a case; a value
    // that matches none counts as typed.
    return QStringLiteral("keyboard");
}

QString AskOriginRow::tipKey(AskOrigin origin, bool redone)
{
    // Same order and grouping as iconFor, so icon and tip agree.
    if (redone)
        return QStringLiteral("ask.origin.redone");
    switch (origin) {
    case AskOrigin::typed:
        return QStringLiteral("ask.origin.typed");
    case AskOrigin::pasted:
    case AskOrigin::pasteButton:
        return QStringLiteral("ask.origin.pasted");
    case AskOrigin::screenshot:
        return QStringLiteral("ask.origin.screenshot");
    case AskOrigin::copied:
        return QStringLiteral("ask.origin.copied");
    case AskOrigin::grammarKey:
        return QStringLiteral("ask.origin.grammarKey");
    }
    return QStringLiteral("ask.origin.typed");
}

QString AskOriginRow::icon() const
{
    return m_entry ? iconFor(m_entry->origin(), m_entry->redone()) : QString();
}

QString AskOriginRow::line() const
{
    if (!m_entry)
        return {};
    if (m_entry->redone()) {
        // An entry without a card takes the caption of AskCard::choice(false).
        const QString caption = AskCaptions::cardCaption(m_entry->card().value_or(AskCard::choice(false)));
        return L::text(QStringLiteral("ask.redone"), {{QStringLiteral("kind"), caption}});
    }
    // Reached only when the entry was not redone, so a redone standalone entry shows just the
    // redone line.
    if (m_entry->standalone())
        return L::text(QStringLiteral("ask.source.standalone")) + QStringLiteral(" · ") + m_entry->text();
    return m_entry->text();
}

QString AskOriginRow::tip() const
{
    return m_entry ? L::text(tipKey(m_entry->origin(), m_entry->redone())) : QString();
}

QString AskOriginRow::accessibleName() const
{
    // Has the entry's text even where the line shows only the redone caption.
    return m_entry ? tip() + QStringLiteral(": ") + m_entry->text() : QString();
}

bool AskOriginRow::wraps() const
{
    // A redone line wraps whether or not the source is open.
    return m_entry && (m_entry->redone() || m_entry->open()->sourceOpen());
}

} // namespace vantrop
