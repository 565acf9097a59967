/*
 * Answers whether a text is one dictionary word, screening out texts with non-letter units before
 * the lookup.
 */
#include "capture/SystemSpellChecker.h"

#include "capture/TextAssembler.h"

#include <utility>

namespace vantrop {

std::unique_ptr<SystemSpellChecker> SystemSpellChecker::open(const QString& language, const QString& directory)
{
    auto dictionary = platform::openHunspellDictionary(language, directory);
    // isWord() uses m_dictionary without a null test, so no checker is built around a null one.
    if (!dictionary) {
        return nullptr;
    }
    return std::make_unique<SystemSpellChecker>(language, std::move(dictionary));
}

SystemSpellChecker::SystemSpellChecker(QString language, std::unique_ptr<platform::SpellDictionary> dictionary)
    : m_language(std::move(language)), m_dictionary(std::move(dictionary))
{}

bool SystemSpellChecker::isWord(const QString& text) const
{
    if (text.isEmpty()) {
        return false;
    }
    // Units are tested singly, so a letter stored as a surrogate pair also fails.
    for (QChar c : text) {
        if (!TextAssembler::isUTF16Letter(c.unicode())) {
            return false;
        }
    }
    return m_dictionary->isCorrect(text);
}

} // namespace vantrop
