// The WordChecker over the system's spelling dictionary of one language.
#pragma once

#include "capture/WordChecker.h"
#include "platform/spell/SpellDictionary.h"

#include <QString>

#include <memory>

namespace vantrop {

// Safe to call from any thread (the dictionary serialises its calls).
class SystemSpellChecker final : public WordChecker {
public:
    // The checker for a language ("en"), or nullptr when the system has no dictionary for it.
    static std::unique_ptr<SystemSpellChecker> open(const QString& language,
                                                    const QString& directory = platform::hunspellDirectory);

    SystemSpellChecker(QString language, std::unique_ptr<platform::SpellDictionary> dictionary);

    const QString& language() const { return m_language; }

    // False for the empty text and for any text with a unit that is not a letter (digits, apostrophes, hyphens,
    // blanks, marks, surrogates) without asking the dictionary; else the dictionary's answer.
    bool isWord(const QString& text) const override;

private:
    QString m_language;
    std::unique_ptr<platform::SpellDictionary> m_dictionary;
};

} // namespace vantrop
