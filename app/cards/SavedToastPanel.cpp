/*
 * Keeps four texts and one flag of the panel and signals when a shown value changes. Each text
 * setter stores the function that builds the text, runs it at once, compares the result with the
 * last one and emits only on a difference. retell() sends the stored functions through the same
 * setters, so a change of language takes the same path as a new text.
 */
#include "app/cards/SavedToastPanel.h"

namespace vantrop {

SavedToastPanel::SavedToastPanel(QObject* parent) : QObject(parent) {}

void SavedToastPanel::setPanelTitle(Words title)
{
    m_panelTitleWords = std::move(title);
    QString text = m_panelTitleWords ? m_panelTitleWords() : QString();
    // The new words are already stored here, so a later retell() uses them even when they give the
    // same text today.
    if (m_panelTitle == text)
        return;
    m_panelTitle = std::move(text);
    Q_EMIT panelTitleChanged();
}

void SavedToastPanel::setPanelNote(Words note)
{
    m_panelNoteWords = std::move(note);
    // No function gives std::nullopt, while words that return an empty string give a note that is
    // present but empty; hasPanelNote() tells the two apart.
    std::optional<QString> text = m_panelNoteWords ? std::optional<QString>(m_panelNoteWords()) : std::nullopt;
    if (m_panelNote == text)
        return;
    m_panelNote = std::move(text);
    Q_EMIT panelNoteChanged();
}

void SavedToastPanel::setError(Words error)
{
    m_errorWords = std::move(error);
    std::optional<QString> text = m_errorWords ? std::optional<QString>(m_errorWords()) : std::nullopt;
    if (m_error == text)
        return;
    m_error = std::move(text);
    Q_EMIT errorChanged();
}

void SavedToastPanel::setPrimaryTitle(Words title)
{
    m_primaryTitleWords = std::move(title);
    QString text = m_primaryTitleWords ? m_primaryTitleWords() : QString();
    if (m_primaryTitle == text)
        return;
    m_primaryTitle = std::move(text);
    Q_EMIT primaryTitleChanged();
}

void SavedToastPanel::setShowsPrimary(bool shows)
{
    if (m_showsPrimary == shows)
        return;
    m_showsPrimary = shows;
    Q_EMIT showsPrimaryChanged();
}

void SavedToastPanel::retell()
{
    // The setter takes its argument by value, so the member is copied first and can then be
    // overwritten from that copy.
    setPanelTitle(m_panelTitleWords);
    setPanelNote(m_panelNoteWords);
    setError(m_errorWords);
    setPrimaryTitle(m_primaryTitleWords);
}

} // namespace vantrop
