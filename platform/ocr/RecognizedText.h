// What on-device text recognition found in an image: words with their boxes, grouped by text line.
#pragma once

#include <QString>

#include <vector>

namespace vantrop::platform {

// One recognised word; its box is in the pixels the caller asked for (origin top left, y downward).
struct RecognizedWord {
    QString text;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    float confidence = 0; // 0 to 100, as the engine rates the word

    bool operator==(const RecognizedWord&) const = default;
};

// The words of one text line, left to right.
struct RecognizedLine {
    std::vector<RecognizedWord> words;

    bool operator==(const RecognizedLine&) const = default;
};

enum class RecognitionStatus {
    ok,
    noLanguageData, // the engine could not load its language file: no recognition at all
};

// The lines in reading order of the recogniser (bands top to bottom); no lines when the image holds no text.
struct Recognition {
    RecognitionStatus status = RecognitionStatus::ok;
    std::vector<RecognizedLine> lines;
};

} // namespace vantrop::platform
