// The grammar card of a capture window: its check, the write-back of its result, keeping and sentence saves.
#pragma once

#include "app/cards/GrammarModel.h"
#include "core/foundation/JSONValue.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;
struct CaptureSource;

namespace platform {
struct RunningApplication;
}

// Made by the window with its model; lives as long as the window. After the window closes every entry point
// returns at once and every late answer is dropped.
class GrammarTab : public QObject {
    Q_OBJECT
public:
    explicit GrammarTab(CaptureWindowController& window);

    // Checks the model's text (line breaks made "\n", trimmed, clipped) in the card's mode (natural for a
    // native-language text in fix mode) and scene. Unless forced, a check whose key the shown result already answers
    // sends nothing. Every call advances the card's request number, so an earlier answer is dropped; an empty text,
    // a closed window or no host leave the card idle, no session asks for sign-in.
    void checkGrammar(bool force = false);
    // Typed text takes the manual source and loses its context; then checkGrammar().
    void runGrammar();
    // On the open bubble's grammar tab: the first of the card's inputs shown in this panel takes the focus; while
    // none is there yet (the view is still being built), tried again on the next turn, `attempts` more times.
    void focusGrammarInput(int attempts);
    // Another mode, checked again; natural for a non-English text still in fix mode changes nothing.
    void setGrammarMode(WriteMode mode);
    // Another scene, checked again on the grammar tab.
    void setGrammarScene(WriteScene scene);
    // The final text of the card's result between the checked text's edge white space, its line breaks CRLF when the
    // checked text had them; empty without a result.
    QString grammarOutputText() const;
    // Copies the output to the clipboard (our own write): in the bubble the window closes with
    // "snack.copiedEnglishBack", in the sidebar "snack.copiedEnglish".
    void copyGrammarBack();
    // The output into the model's target when it still runs and the output is not empty; else nothing.
    void replaceGrammar();
    // Closes the window and hands `text` to the host's paste-back into `target`, the message near the last frame.
    void replaceInTarget(const platform::RunningApplication& target, const QString& text);
    // Keeps changes as grammar notes (learning mode, a result and a non-blank output only); its outcome as a snack.
    void keepChanges(QList<int> indices);
    // Saves one corrected sentence (the same gates as keeping); its outcome as a snack.
    void saveSentence(const WriteGroup& group);
    // The writing record of the card's current result for `output` (the collapsed output text), built once per
    // result key and output and kept; none without a result or when it does not parse.
    std::optional<JSONValue> recordJSON(const QString& text, const QString& output, const CaptureSource& source);
    // The records built for the card's results, shared with the explanation and a hand-over.
    GrammarRecordCache& records() { return m_grammarRecord; }
    // A host and a target application that has not quit.
    bool targetRuns() const;

private:
    static QCoro::Task<> runGrammarCheck(QPointer<GrammarTab> self, CaptureHost* host, GrammarRequest request, int seq);
    // Learning mode, open, a host and a grammar result: what keeping and sentence saves need.
    bool canKeepGrammar() const;
    // The outcome of a keep or a sentence save: its message near the window, and sign-in when it needed a session.
    void showKeepOutcome(const std::optional<QString>& message, bool needsLogin);

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    GrammarRecordCache m_grammarRecord;
};

} // namespace vantrop
