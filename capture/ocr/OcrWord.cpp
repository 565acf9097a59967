/*
 * Derives new shared words from immutable ones, keeping the box, and renders a word as text.
 */
#include "capture/ocr/OcrWord.h"

namespace vantrop {

OcrWordPtr OcrWord::withText(QString text) const
{
    return makeOcrWord(std::move(text), m_box);
}

QString OcrWord::description() const
{
    return QStringLiteral("OcrWord(") + m_text + QStringLiteral(", ") + m_box.description() + u')';
}

} // namespace vantrop
