#pragma once

#include "capture/ocr/Box.h"
#include "capture/ocr/OcrWord.h"

#include <memory>
#include <vector>

namespace vantrop {

// A recognised line: its words left to right, the union of their boxes and its text height (the tallest word box,
// which differs from box().height when words sit at different heights). Immutable; lines share words.
class OcrLine final {
public:
    explicit OcrLine(std::vector<OcrWordPtr> words);
    OcrLine(const OcrLine&) = delete;
    OcrLine& operator=(const OcrLine&) = delete;

    const std::vector<OcrWordPtr>& words() const { return m_words; }
    const Box& box() const { return m_box; }
    double height() const { return m_height; }

private:
    const std::vector<OcrWordPtr> m_words;
    Box m_box;
    double m_height = 0;
};

using OcrLinePtr = std::shared_ptr<const OcrLine>;
using OcrLines = std::vector<OcrLinePtr>;

// Makes a shared line from its words.
inline OcrLinePtr makeOcrLine(std::vector<OcrWordPtr> words)
{
    return std::make_shared<const OcrLine>(std::move(words));
}

} // namespace vantrop
