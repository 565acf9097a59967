// The capture window's explanation tab: its web panel, what it is loaded with, the bubble results it explains, the
// page's requests, and the notes tab's model.
#pragma once

#include "app/panel/PanelView.h"
#include "capture/CaptureSource.h"
#include "core/foundation/JSONValue.h"
#include "platform/x11/DesktopWindows.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vantrop {

class AskEntry;
class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;
class GrammarNotesModel;
class SidebarState;

// Made by the window with its model; lives as long as the window.
class ExplainTab : public QObject {
    Q_OBJECT
public:
    explicit ExplainTab(CaptureWindowController& window);
    ~ExplainTab() override;

    static constexpr qsizetype explainLimit = 2000;

    // What collapsing the sidebar brings back while the explanation tab shows a text derived from the bubble's.
    struct GrammarReturn {
        QString draft;
        CaptureSource source;
        bool grammar = false; // back to the grammar tab, else the translation tab

        bool operator==(const GrammarReturn&) const = default;
    };

    // The explanation tab's web panel; none before the tab first needed it or when the host could not make one.
    PanelView* panelView() const { return m_panelView.get(); }
    // What the panel was last loaded with; none after a clear.
    const std::optional<PanelLoad>& panelShows() const { return m_panelShows; }
    const std::optional<GrammarReturn>& grammarReturn() const { return m_grammarReturn; }
    // The writing record and the follow-up thread the explanation page gets with its text (JSON texts).
    const std::optional<QString>& explainRecord() const { return m_explainRecord; }
    const std::optional<QString>& explainFollowup() const { return m_explainFollowup; }
    // The load for the model's text: none for an empty text; the text and its context cut to 2000 characters.
    std::optional<PanelLoad> currentPanelLoad() const;
    // The panel, made through the host on first use and wired to this window; none (and the tab says why) when the
    // host cannot make one.
    PanelView* ensurePanelView();
    // The model's text into the panel (with the clipped note), or the empty state for no text.
    void loadExplain();
    void clearPanel();
    // The bubble's expand gesture: a grammar result or the English of a native-language text opens the explanation
    // of that text and answers true; anything else answers false (the sidebar opens as it is).
    bool explainFromBubble();
    // The explanation of the grammar result's output; unless `skipFocus`, the page highlights change `focus`
    // (1-based), or the changes `indices` when given.
    void explainGrammar(int focus, bool skipFocus, QList<int> indices = {});
    // The explanation of an English text made from the user's native-language text.
    void explainEnglish(const QString& english);
    // The grammar card's question about change `index` (0-based): highlighted in the page when it already explains
    // this result, else the result explained with that change highlighted.
    void askAboutChange(int index);
    // The same for a sentence's changes.
    void askAboutChanges(QList<int> indices);
    // A bridge request of the page, by its action: a question pins the bubble and says so.
    void requestSent(const QString& action);
    // A bridge request answered: a writing record saved or extended tells the grammar notes.
    void requestDone(const QString& action, const JSONValue& reply);
    void setGrammarReturn(std::optional<GrammarReturn> value);
    // The saved bubble content back into the model (the return cleared).
    void restoreGrammarReturn();

    // Cleared when another text comes in: the return to the bubble, the record and the thread of the page.
    void forget();
    void setExplainRecord(std::optional<QString> record) { m_explainRecord = std::move(record); }
    void setExplainFollowup(std::optional<QString> thread) { m_explainFollowup = std::move(thread); }
    // Applies an explanation text to the model: translating, with the source, context and target given.
    void applyExplainText(const QString& text, const CaptureSource& source, std::optional<QString> context,
                          std::optional<platform::RunningApplication> target);
    // The explain tab shown with what the model now holds: loaded again in the sidebar, else the sidebar opened.
    void showExplanation();
    // Puts the panel's web view and the notes model into the sidebar's view.
    void placeSidebarContent();

    // Ask cards.
    // The explanation page of the card's English result (with a grammar card's writing record).
    void explainEntry(const std::shared_ptr<AskEntry>& entry);
    // The explanation page of one word of the card's answer.
    void explainWord(const std::shared_ptr<AskEntry>& entry, const QString& word);
    // Bubble mode: the explanation of the card's grammar result with change `change` (0-based) highlighted.
    void explainEntryChange(const std::shared_ptr<AskEntry>& entry, int change);
    // The same for a sentence's changes; only the highlight moves when the page already explains this result.
    void explainEntryChanges(const std::shared_ptr<AskEntry>& entry, QList<int> changes);

    // The notes tab.
    // The notes tab's model, made on first use; none without a host.
    GrammarNotesModel* notesModel() const { return m_notes; }
    GrammarNotesModel* makeNotesModel();
    // The grammar notes changed elsewhere: the notes tab shown in the open sidebar reloads.
    void grammarNotesChanged();
    // The usage mode changed: saves follow it, and the notes tab leaves an open sidebar in the work mode.
    void usageModeChanged();

private:
    // The writing record of an ask card's grammar result; none without a result.
    std::optional<QString> entryRecord(const std::shared_ptr<AskEntry>& entry);
    // The page highlights the given 1-based change numbers (one number as a number, several as a list).
    void focusCorrections(const QList<int>& numbers);

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    SidebarState* m_sidebarState;
    std::optional<PanelLoad> m_panelShows;
    std::optional<GrammarReturn> m_grammarReturn;
    std::optional<QString> m_explainRecord;
    std::optional<QString> m_explainFollowup;
    GrammarNotesModel* m_notes = nullptr; // a child of this tab, made on first use
    quint64 m_notesObserver = 0;
    // Destroyed before the sidebar window that shows its web view.
    std::unique_ptr<PanelView> m_panelView;
};

} // namespace vantrop
