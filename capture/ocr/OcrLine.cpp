/*
 * Derives a line's box and height in one pass over its words, so each word pointer must be
 * non-null here.
 */
#include "capture/ocr/OcrLine.h"

#include <algorithm>

namespace vantrop {

OcrLine::OcrLine(std::vector<OcrWordPtr> words) : m_words(std::move(words))
{
    std::vector<Box> boxes;
    boxes.reserve(m_words.size());
    for (const OcrWordPtr& word : m_words) {
        boxes.push_back(word->box());
        m_height = boxes.size() == 1 ? word->box().height : std::max(m_height, word->box().height);
    }
    m_box = Box::unionOf(boxes);
}

} // namespace vantrop
