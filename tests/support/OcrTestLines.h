// Recognised lines laid out like printed text, for the recognised-text tests and benchmarks.
//
//   OcrLinePtr line = test::textLine(u"The quick fox", 10, 40);          // 6 px a unit, 6 px spaces, 10 px high
//   OcrLinePtr words = test::lineOf({test::word(u"I", 0, 0, 4, 10), ...});
#pragma once

#include "capture/ocr/OcrLine.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {

inline void PrintTo(const Box& box, std::ostream* os)
{
    *os << box.description().toStdString();
}

} // namespace vantrop

namespace vantrop::test {

inline OcrWordPtr word(const QString& text, double x, double y, double width, double height)
{
    return makeOcrWord(text, {x, y, width, height});
}

inline OcrLinePtr lineOf(std::vector<OcrWordPtr> words)
{
    return makeOcrLine(std::move(words));
}

// The space-separated words of the text as one line starting at (x, y): each unit unitWidth wide, words
// gap apart.
inline OcrLinePtr textLine(const QString& text, double x, double y, double height = 10, double unitWidth = 6,
                           double gap = 6)
{
    std::vector<OcrWordPtr> words;
    for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
        const double width = unitWidth * double(token.size());
        words.push_back(word(token, x, y, width, height));
        x += width + gap;
    }
    return lineOf(std::move(words));
}

// The texts of the lines' words, one string a line with single spaces.
inline QStringList lineTexts(const OcrLines& lines)
{
    QStringList out;
    for (const OcrLinePtr& line : lines) {
        QStringList words;
        for (const OcrWordPtr& w : line->words()) {
            words << w->text();
        }
        out << words.join(u' ');
    }
    return out;
}

} // namespace vantrop::test
