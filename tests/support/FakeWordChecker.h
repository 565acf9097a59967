// A dictionary of the given words, counting the questions it was asked.
//
//     test::FakeWordChecker words{"information"};
//     TextAssembler::clean(QStringLiteral("in-\nformation"), &words);   // "information"
#pragma once

#include "capture/WordChecker.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace vantrop::test {

class FakeWordChecker final : public WordChecker {
public:
    FakeWordChecker(std::initializer_list<const char*> words)
    {
        for (const char* w : words) {
            known.insert(QString::fromUtf8(w));
        }
    }

    QSet<QString> known;
    mutable QStringList asked;

    bool isWord(const QString& text) const override
    {
        asked.append(text);
        return known.contains(text);
    }
};

} // namespace vantrop::test
