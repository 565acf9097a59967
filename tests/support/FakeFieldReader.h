// A focused-field reader that answers from a script and records selections asked of it.
//
//     FakeFieldReader fields;
//     fields.outcome = {FieldReader::Kind::secure, std::nullopt};
//     fields.enabled = false;   // assistive technologies off
#pragma once

#include "platform/atspi/FieldReader.h"

#include <vector>

namespace vantrop::test {

class FakeFieldReader final : public platform::FieldReader {
public:
    Outcome outcome;
    std::optional<QRect> caret;
    std::optional<QRect> selected; // the selection's rectangle; caret when unset
    bool selectAnswer = true;
    bool enabled = true;
    std::vector<Range> selections;
    std::vector<platform::RunningApplication> reads;

    Outcome read(const platform::RunningApplication& app) override
    {
        reads.push_back(app);
        return outcome;
    }
    std::optional<QRect> caretRect(const Field&) override { return caret; }
    std::optional<QRect> selectionRect(const Field&) override { return selected ? selected : caret; }
    QCoro::Task<bool> select(Range range, Field) override
    {
        selections.push_back(range);
        co_return selectAnswer;
    }
    bool isAccessibilityEnabled() override { return enabled; }
};

} // namespace vantrop::test
