// Delayed work run by hand instead of by timers, for every rule that takes a schedule
// (std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)>).
//
//     test::ManualSchedule timers;
//     AskFeed feed(timers.schedule());
//     timers.runAll(); // as if every delay had passed
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vantrop::test {

struct ManualSchedule {
    using Schedule = std::function<void(std::chrono::milliseconds, QObject*, std::function<void()>)>;

    struct Item {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    std::shared_ptr<std::vector<Item>> items = std::make_shared<std::vector<Item>>();

    Schedule schedule() const
    {
        return [items = items](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            items->push_back({delay, context, std::move(work)});
        };
    }
    // Runs everything scheduled so far whose context is still there.
    void runAll() const
    {
        std::vector<Item> due;
        due.swap(*items);
        for (Item& item : due) {
            if (item.context)
                item.work();
        }
    }
};

} // namespace vantrop::test
