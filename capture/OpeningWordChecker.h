// A word checker whose dictionary opens on a thread of its own, so the path that asks for it first (a key press that
// must show something at once) does not wait for the dictionary's files to be read.
#pragma once

#include "capture/WordChecker.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace vantrop {

// Thread-safe. The destructor waits for an opening under way.
class OpeningWordChecker final : public WordChecker {
public:
    using Open = std::function<std::unique_ptr<WordChecker>()>;

    explicit OpeningWordChecker(Open open);
    ~OpeningWordChecker() override;

    // Starts opening the dictionary on its own thread; nothing once it is opening or open.
    void start();
    // The dictionary's checker, waiting for the opening (opened here when never started); none when the system has
    // no dictionary.
    WordChecker* checker() const;
    // The checker's answer; false without a dictionary.
    bool isWord(const QString& text) const override;

private:
    std::shared_future<std::shared_ptr<WordChecker>> opening() const;

    Open m_open;
    mutable std::mutex m_mutex;
    mutable std::shared_future<std::shared_ptr<WordChecker>> m_opening;
};

} // namespace vantrop
