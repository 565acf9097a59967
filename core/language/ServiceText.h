// Text rules shared by the language services.
#pragma once

#include "core/foundation/TextHelpers.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop {

// A reply's text without white space around it; the empty text when the reply has none.
inline QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? trimmed(*text) : QString();
}

// The words of the text joined by single blanks: no white space around it, each inner run of it one blank.
inline QString joinedWords(QStringView text)
{
    return splitWords(text).join(u' ');
}

} // namespace vantrop
