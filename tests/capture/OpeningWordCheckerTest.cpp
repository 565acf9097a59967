/*
 * Pins when the dictionary opener handed to OpeningWordChecker runs: on another thread after
 * start(), otherwise on the thread that first asks. Each case holds a started opening back until
 * start() has returned, then lets it go and asks for words, so the first answer has to wait for
 * the opening. An opener that returns null leaves checker() null and both words refused.
 */
#include "capture/OpeningWordChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

struct OneWord final : WordChecker {
    bool isWord(const QString& text) const override { return text == QStringLiteral("meeting"); }
};

// Where and when the dictionary is opened, and what the checker answers with and without one.
TEST(OpeningWordChecker, OpensOnItsOwnThreadWhenStartedElseWhereItIsFirstAsked)
{
    struct Case {
        const char* name;
        bool started;
        bool dictionary;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"started, with a dictionary", true, true},
             {"started, the system has none", true, false},
             {"never started", false, true},
             {"never started, the system has none", false, false},
         }) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<int> opened = 0;
        std::atomic<bool> onCaller = false;
        const std::thread::id caller = std::this_thread::get_id();
        OpeningWordChecker words([&, released]() -> std::unique_ptr<WordChecker> {
            ++opened;
            onCaller = std::this_thread::get_id() == caller;
            // A start() that opened on the calling thread would stall here before the release
            // below, so that thread skips the wait and onCaller shows the mistake.
            if (!onCaller)
                released.wait_for(5s); // held open until the test lets it finish
            return c.dictionary ? std::make_unique<OneWord>() : nullptr;
        });
        if (c.started) {
            words.start();
            words.start(); // once
        }
        release.set_value(); // start() returned while the opening was held
        EXPECT_EQ(words.isWord(QStringLiteral("meeting")), c.dictionary);
        EXPECT_FALSE(words.isWord(QStringLiteral("meetign")));
        EXPECT_EQ(words.checker() != nullptr, c.dictionary);
        // Read after isWord() has answered, so the opening is over.
        EXPECT_EQ(opened.load(), 1);
        EXPECT_EQ(onCaller.load(), !c.started);
    }
}

} // namespace
} // namespace vantrop
