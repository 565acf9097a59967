// An ask host over the real translate, express, ask, write, grammar-notes, follow-up and route clients on a scripted
// transport; library saves are answered from a script and recorded.
//
//     FakeAskHost host;
//     host.server.transport->enqueue(routePath, FakeTransport::ok(...)); // the next routing request's reply
#pragma once

#include "app/ask/AskHost.h"
#include "core/foundation/Async.h"
#include "core/language/AskFollowupClient.h"
#include "core/language/AskService.h"
#include "core/language/ExpressService.h"
#include "core/language/ResultFollowupClient.h"
#include "core/language/RouteClient.h"
#include "core/language/TranslateService.h"
#include "core/writing/GrammarNotesClient.h"
#include "core/writing/WriteService.h"
#include "support/SignedInApi.h"

#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <vector>

namespace vantrop::test {

class FakeAskHost : public AskHost {
public:
    struct Save {
        QString text;
        std::optional<QString> translation;
        std::optional<QString> type;
        bool quick = false;
        bool operator==(const Save&) const = default;
    };
    // The outcome of the next save: a result, or an error; held until released when `gate` is given.
    struct SaveScript {
        SaveResult result;
        std::exception_ptr error;
        std::optional<OneShot<>> gate;

        static SaveScript succeeds(bool queued = false) { return {SaveResult{queued, std::nullopt}, nullptr, {}}; }
        static SaveScript fails(std::exception_ptr error) { return {{}, std::move(error), {}}; }
    };

    ApiClient& api() override { return server.api; }
    TranslateService& translator() override { return translate; }
    ExpressService& expresser() override { return express; }
    AskService& asker() override { return ask; }
    WriteService& writer() override { return write; }
    AskFollowupClient& askFollowups() override { return askFollowupClient; }
    ResultFollowupClient& followups() override { return followupClient; }
    AskRouting& router() override { return route; }
    GrammarNotesSource& grammarNotes() override { return notes; }

    QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                          std::optional<QString> type) override
    {
        savesAsked.push_back({text, translation, type, false});
        return answerSave();
    }
    QCoro::Task<SaveResult> quickSave(QString text) override
    {
        savesAsked.push_back({text, std::nullopt, std::nullopt, true});
        return answerSave();
    }
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression) override
    {
        expressionsSaved.push_back(std::move(expression));
        return answerSave();
    }

    // Forgets every cached answer, so that a repeated text is asked again.
    void clearCaches()
    {
        translate.clearCache();
        express.clearCaches();
        ask.clearCaches();
        write.clear();
    }

    SignedInApi server;
    TranslateService translate{server.api, 16, [] { return std::optional<QString>(QStringLiteral("ja")); }};
    ExpressService express{server.api, 16};
    AskService ask{server.api, 16};
    WriteService write{server.api};
    AskFollowupClient askFollowupClient{server.api};
    ResultFollowupClient followupClient{server.api};
    RouteClient route{server.api};
    GrammarNotesClient notes{server.api};

    std::deque<SaveScript> saves; // what the next saves answer; an empty script fails the test
    std::vector<Save> savesAsked;
    std::vector<ExpressionSave> expressionsSaved;

private:
    QCoro::Task<SaveResult> answerSave()
    {
        if (saves.empty()) {
            ADD_FAILURE() << "a save nobody scripted";
            co_return SaveResult{};
        }
        SaveScript script = std::move(saves.front());
        saves.pop_front();
        if (script.gate) {
            const OneShot<> gate = *script.gate;
            co_await gate;
        }
        if (script.error) {
            std::rethrow_exception(script.error);
        }
        co_return script.result;
    }
};

} // namespace vantrop::test
