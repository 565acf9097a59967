/*
 * Turns a recogniser's result into shared words and lines, then returns them through the pronoun
 * repair.
 */
#include "capture/ocr/RecognizedLines.h"

#include "capture/ocr/OcrText.h"
#include "core/foundation/Log.h"

namespace vantrop {

OcrLines recognizedLines(const platform::Recognition& recognition)
{
    if (recognition.status == platform::RecognitionStatus::noLanguageData) {
        Log::write(QStringLiteral("ERROR"), QStringLiteral("screenshot.ocr"),
                   QStringLiteral("no English language data for text recognition (tesseract-ocr-eng)"));
        // The caller gets the same empty result as for a recognition without words; only the log
        // entry tells the two apart.
        return {};
    }
    OcrLines lines;
    lines.reserve(recognition.lines.size());
    for (const platform::RecognizedLine& line : recognition.lines) {
        std::vector<OcrWordPtr> words;
        words.reserve(line.words.size());
        for (const platform::RecognizedWord& word : line.words) {
            words.push_back(makeOcrWord(word.text, {word.x, word.y, word.width, word.height}));
        }
        // Two recognised lines, one of them without words, give one line here.
        if (!words.empty()) {
            lines.push_back(makeOcrLine(std::move(words)));
        }
    }
    return OcrText::fixMisreadI(lines);
}

} // namespace vantrop
