// What the ask runner needs of the application: the API client, the language and writing services, the grammar
// notes, the usage mode and the library saves. The capture window's host (CaptureHost) derives from it and the
// application delegate implements both.
#pragma once

#include "app/ui/UsageModeState.h"
#include "core/library/LibraryRecords.h"

#include <QString>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

class ApiClient;
class AskFollowupClient;
class AskRouting;
class AskService;
class ExpressService;
class GrammarNotesSource;
class ResultFollowupClient;
class TranslateService;
class WriteService;

// Every member is called on the main thread. The runner holds its host only while a task that started a host call
// is running; the host outlives every runner it serves.
class AskHost {
public:
    virtual ~AskHost() = default;

    // The application's one API client; isSignedIn() decides between a request and the sign-in state.
    virtual ApiClient& api() = 0;
    virtual TranslateService& translator() = 0;
    // How-to-say answers.
    virtual ExpressService& expresser() = 0;
    // Answers of the answer card ("/ai/ask").
    virtual AskService& asker() = 0;
    // The write service of the grammar check.
    virtual WriteService& writer() = 0;
    // Follow-up questions about an answer card's answer ("/ai/followup").
    virtual AskFollowupClient& askFollowups() = 0;
    // The follow-up questions about a translation or a grammar result ("/ai/result-followup").
    virtual ResultFollowupClient& followups() = 0;
    // The question router ("/ai/route").
    virtual AskRouting& router() = 0;
    // The grammar notes over the API client: keeping changes, saving sentences, change questions.
    virtual GrammarNotesSource& grammarNotes() = 0;

    // Whether the usage mode keeps things in the library (learning); saves, stars and keeps happen only then.
    virtual bool keepsLibrary() const { return UsageModeState::shared().isLearning(); }

    // Saves a term with its translation and type; throws the library's error.
    virtual QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                                  std::optional<QString> type) = 0;
    // Saves a free note; throws the library's error.
    virtual QCoro::Task<SaveResult> quickSave(QString text) = 0;
    // Saves an answer as one expression; throws the library's error.
    virtual QCoro::Task<SaveResult> saveExpression(ExpressionSave expression) = 0;
};

} // namespace vantrop
