// A language recogniser that answers fixed hypotheses and records each call.
#pragma once

#include "platform/langid/LanguageRecognizer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrop::test {

class FakeLanguageRecognizer final : public platform::LanguageRecognizer {
public:
    struct Call {
        QString text;
        QStringList constraints;
        int maximum = 0;
    };

    QList<platform::LanguageHypothesis> answer;
    // Mutable because the const hypotheses() has to record its calls.
    mutable QList<Call> calls;

    QList<platform::LanguageHypothesis> hypotheses(QStringView text, const QStringList& constraints,
                                                   int maximum) const override
    {
        // Copies the text, since the view may not outlive the call. The maximum is only recorded:
        // an answer of three hypotheses comes back whole even when one was asked for.
        calls.append({text.toString(), constraints, maximum});
        return answer;
    }
};

} // namespace vantrop::test
