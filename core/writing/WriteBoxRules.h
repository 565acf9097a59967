// Whether text being typed ends a complete sentence.
#pragma once

#include <QStringView>

#include <chrono>

namespace vantrop {

struct WriteBoxRules {
    // How long the watched text must stay unchanged before a check starts.
    static constexpr std::chrono::milliseconds sentencePause{500};

    // True when the text, without trailing white space and closing quotes or brackets, ends in "?", "!", "。",
    // "？", "！" or a "." that is neither part of "..", nor after a decimal digit, nor the end of an
    // abbreviation such as "e.g." or "Mr.". Works on user-perceived characters compared in NFC.
    static bool endsSentence(QStringView text);

    WriteBoxRules() = delete;
};

} // namespace vantrop
