#pragma once

#include "capture/ocr/Box.h"

#include <QString>

#include <memory>

namespace vantrop {

// One recognised token with its box. Immutable and shared; two words are the same word only when they are the
// same object (no equality of its own).
class OcrWord final {
public:
    OcrWord(QString text, Box box) : m_text(std::move(text)), m_box(box) {}
    OcrWord(const OcrWord&) = delete;
    OcrWord& operator=(const OcrWord&) = delete;

    const QString& text() const { return m_text; }
    const Box& box() const { return m_box; }

    // A new word with the given text and this word's box.
    std::shared_ptr<const OcrWord> withText(QString text) const;

    // "OcrWord(text, Box(...))".
    QString description() const;

private:
    const QString m_text;
    const Box m_box;
};

using OcrWordPtr = std::shared_ptr<const OcrWord>;

// Makes a shared word.
inline OcrWordPtr makeOcrWord(QString text, Box box)
{
    return std::make_shared<const OcrWord>(std::move(text), box);
}

} // namespace vantrop
