#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantrop {

// The native language that the text-judging rules use (TextKindClassifier, NativeText, the auto pop-up).
// Not the stored `nativeLanguage` setting, which names the request language header and the translation target:
// when that setting is English or empty, this falls back to the interface language, then to the first
// non-English preferred language of the platform locale.
struct AutoPopNative {
    // The stored tag unless it is English; else the interface tag unless English; else the first non-English
    // preferred tag; else the first preferred tag ("en" for an empty list).
    static QString effectiveLanguage(const QString& storedNativeLanguage, const QString& interfaceLanguage,
                                     const QStringList& preferredLanguages);

    // True for the empty tag and for tags whose first "-"-separated part is "en" in any letter case.
    static bool isEnglishTag(QStringView tag);

    AutoPopNative() = delete;
};

} // namespace vantrop
