// The writing box over its real panel and view (software renderer, offscreen), with a scripted write whose answers
// the test gives, delayed work run by hand, a manual wall clock and presses in memory.
#pragma once

#include "app/writebox/WriteBoxController.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClickMonitor.h"
#include "support/ManualClock.h"
#include "support/ManualSchedule.h"
#include "support/QuickViews.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vantrop::test {

// One check the box asked for; answer it with reply() or fail().
struct AskedWrite {
    QString text;
    WriteMode mode;
    WriteScene scene;
    OneShot<WriteResult> answer;
};

inline QCoro::Task<WriteResult> awaitAnswer(OneShot<WriteResult> answer)
{
    co_return co_await answer;
}

// A fix result: `corrected` with one change from the first differing word.
inline WriteResult fixResult(const QString& corrected, const QString& language = QStringLiteral("en"))
{
    WriteResult result;
    result.language = language;
    result.corrected = corrected;
    result.sentenceCount = 1;
    return result;
}

// A write-back that has ended already.
inline QCoro::Task<PasteOutcome> pasteEnds(PasteOutcome outcome)
{
    co_return outcome;
}

struct Pasted {
    QString text;
    platform::RunningApplication target;
};

class WriteBoxFixture {
public:
    explicit WriteBoxFixture(bool online = true) : m_online(std::make_shared<bool>(online))
    {
        WriteBoxServices services;
        services.write = [asked = m_asked](QString text, WriteMode mode, WriteScene scene) {
            OneShot<WriteResult> answer;
            asked->push_back({text, mode, scene, answer});
            return awaitAnswer(answer);
        };
        services.copyText = [copied = m_copied](const QString& text) { copied->append(text); };
        services.snack = [snacks = m_snacks](const QString& text, const QRectF&) { snacks->append(text); };
        services.login = [logins = m_logins] { ++*logins; };
        services.grammarNotes = [asked = m_notesAsked, notes = m_notes]() -> GrammarNotesSource* {
            ++*asked;
            return *notes;
        };
        services.pasteInto = [pasted = m_pasted, outcome = m_pasteOutcome](QString text,
                                                                           platform::RunningApplication target) {
            pasted->push_back({text, target});
            return pasteEnds(*outcome);
        };
        services.clock = clock.wall();
        services.schedule = timers.schedule();
        services.makeClickMonitor = [clicks = m_clicks]() -> std::unique_ptr<platform::ClickMonitor> {
            auto monitor = std::make_unique<FakeClickMonitor>();
            *clicks = monitor.get();
            return monitor;
        };
        services.pointer = [] { return QPointF(400, 400); };
        services.online = [online = m_online] { return *online; };
        services.signedIn = [signedIn = m_signedIn] { return *signedIn; };
        controller = std::make_unique<WriteBoxController>(std::move(services), views.engine());
    }

    // Checks left unanswered end once the box is gone, so that no request waits for ever.
    ~WriteBoxFixture()
    {
        controller.reset();
        for (AskedWrite& write : *m_asked)
            write.answer.setException(std::make_exception_ptr(std::runtime_error("test over")));
        drainEvents();
    }

    WriteBoxModel& model() { return controller->model(); }
    std::vector<AskedWrite>& asked() { return *m_asked; }
    const QStringList& copied() const { return *m_copied; }
    const QStringList& snacks() const { return *m_snacks; }
    const std::vector<Pasted>& pasted() const { return *m_pasted; }
    // How the shell's write-back ends (pasted unless set).
    void setPasteOutcome(PasteOutcome outcome) { *m_pasteOutcome = outcome; }
    int logins() const { return *m_logins; }
    // How often a keep asked for the grammar-notes client.
    int notesAsked() const { return *m_notesAsked; }
    // The grammar-notes client a keep gets from now on (none until set).
    void useNotes(GrammarNotesSource* notes) { *m_notes = notes; }
    FakeClickMonitor* clicks() const { return *m_clicks; }
    void setOnline(bool online)
    {
        *m_online = online;
        controller->networkChanged(online);
    }

    // Opens or ends the session, as the application tells the box.
    void setSignedIn(bool signedIn)
    {
        *m_signedIn = signedIn;
        controller->sessionChanged();
    }

    static platform::RunningApplication editor()
    {
        return {QStringLiteral("Mousepad"), QStringLiteral("mousepad"), 4242, 0x600001};
    }

    void open(std::optional<platform::RunningApplication> target = editor())
    {
        controller->open(std::move(target), QPointF(400, 400));
        settle();
    }

    // Types into the real input: its whole text becomes `text`.
    void type(const QString& text)
    {
        ASSERT_TRUE(model().putInput(text));
        settle();
    }

    // Runs the next-turn work (and only that) and the events it causes until none is left, as the event loop would
    // right away.
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            drainEvents();
            std::vector<ManualSchedule::Item> due;
            std::vector<ManualSchedule::Item> later;
            for (ManualSchedule::Item& item : *timers.items)
                (item.delay.count() == 0 ? due : later).push_back(std::move(item));
            *timers.items = std::move(later);
            if (due.empty())
                break;
            for (ManualSchedule::Item& item : due) {
                if (item.context)
                    item.work();
            }
        }
        drainEvents();
    }

    // The delays of the delayed work waiting now (next-turn work left out).
    std::vector<std::chrono::milliseconds> waiting() const
    {
        std::vector<std::chrono::milliseconds> delays;
        for (const ManualSchedule::Item& item : *timers.items) {
            if (item.delay.count() > 0)
                delays.push_back(item.delay);
        }
        return delays;
    }

    // As if every delay had passed.
    void elapse()
    {
        timers.runAll();
        settle();
    }

    void reply(std::size_t index, WriteResult result)
    {
        asked().at(index).answer.setValue(std::move(result));
        drainEvents();
        settle();
    }

    template <class E> void fail(std::size_t index, E error)
    {
        asked().at(index).answer.setException(std::make_exception_ptr(std::move(error)));
        drainEvents();
        settle();
    }

    QuickViews views;
    ManualClock clock{std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50))};
    ManualSchedule timers;
    std::unique_ptr<WriteBoxController> controller;

private:
    std::shared_ptr<std::vector<AskedWrite>> m_asked = std::make_shared<std::vector<AskedWrite>>();
    std::shared_ptr<QStringList> m_copied = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> m_snacks = std::make_shared<QStringList>();
    std::shared_ptr<std::vector<Pasted>> m_pasted = std::make_shared<std::vector<Pasted>>();
    std::shared_ptr<PasteOutcome> m_pasteOutcome = std::make_shared<PasteOutcome>(PasteOutcome::pasted);
    std::shared_ptr<int> m_logins = std::make_shared<int>(0);
    std::shared_ptr<int> m_notesAsked = std::make_shared<int>(0);
    std::shared_ptr<GrammarNotesSource*> m_notes = std::make_shared<GrammarNotesSource*>(nullptr);
    std::shared_ptr<FakeClickMonitor*> m_clicks = std::make_shared<FakeClickMonitor*>(nullptr);
    std::shared_ptr<bool> m_online;
    std::shared_ptr<bool> m_signedIn = std::make_shared<bool>(true);
};

} // namespace vantrop::test
