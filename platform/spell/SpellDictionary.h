// A spelling dictionary of one language, from the Hunspell dictionaries of the system.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vantrop::platform {

// Safe to call from any thread: calls into the dictionary are serialised.
class SpellDictionary {
public:
    virtual ~SpellDictionary() = default;
    // The dictionary's name, such as "en_US".
    virtual QString name() const = 0;
    // True when the dictionary accepts the text as a correctly spelled word.
    virtual bool isCorrect(const QString& word) const = 0;
};

inline const QString hunspellDirectory = QStringLiteral("/usr/share/hunspell");

// The dictionary name for a language in `directory` (a name.aff and name.dic pair): the language's own name when
// there is one ("en_GB"), for "en" then en_US, then the first language_* name in sorted order. std::nullopt when
// there is none, or the language is not a plain tag (letters, digits, "_" and "-" only).
std::optional<QString> hunspellDictionaryName(const QString& language, const QString& directory = hunspellDirectory);

// The dictionary for a language, or nullptr when the system has none for it (or it cannot be loaded).
std::unique_ptr<SpellDictionary> openHunspellDictionary(const QString& language,
                                                        const QString& directory = hunspellDirectory);

} // namespace vantrop::platform
