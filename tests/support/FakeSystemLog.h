// A system log that keeps what it was sent, safe from any thread.
//
//     auto systemLog = std::make_shared<test::FakeSystemLog>();
//     Log::Writer writer(systemLog, clock.wall());
//     EXPECT_EQ(systemLog->records().size(), 1u);
#pragma once

#include "platform/journal/SystemLog.h"

#include <QString>

#include <mutex>
#include <vector>

namespace vantrop::test {

class FakeSystemLog final : public platform::SystemLog {
public:
    struct Record {
        platform::SystemLogPriority priority;
        QString text;
        bool operator==(const Record&) const = default;
    };

    void send(platform::SystemLogPriority priority, const QString& text) override
    {
        std::lock_guard guard(m_mutex);
        m_records.push_back({priority, text});
    }
    std::vector<Record> records() const
    {
        std::lock_guard guard(m_mutex);
        return m_records;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace vantrop::test
