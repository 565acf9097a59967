// Text drawn with Qt into images, with the rectangle of every word, for the text recognition tests and benchmarks.
// Needs a QGuiApplication (the snapshots label gives an offscreen one).
//
//   test::TextCanvas canvas({800, 300}, Qt::white);
//   canvas.paragraph(u"The quick brown fox"_s, test::font(u"DejaVu Sans"_s, 18), Qt::black, {20, 20, 360, 260});
//   canvas.image; canvas.words;  // words in reading order with their rectangles
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantrop::test {

inline QFont font(const QString& family, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

struct RenderedWord {
    QString text;
    QRect rect; // the word's advance by the font's ascent plus descent
};

struct TextCanvas {
    QImage image;
    std::vector<RenderedWord> words;

    TextCanvas(QSize size, QColor ground) : image(size, QImage::Format_RGB32) { image.fill(ground); }

    // Lays the words out in lines that fit the area's width, from its top, 1.4 line heights apart. Returns the y
    // below the last line.
    int paragraph(const QString& text, const QFont& font, QColor ink, QRect area)
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(ink);
        const QFontMetrics metrics(font);
        const int space = metrics.horizontalAdvance(u' ');
        const int step = int(metrics.height() * 1.4);
        int x = area.left();
        int top = area.top();
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            const int width = metrics.horizontalAdvance(word);
            if (x > area.left() && x + width > area.right()) {
                x = area.left();
                top += step;
            }
            painter.drawText(x, top + metrics.ascent(), word);
            words.push_back({word, QRect(x, top, width, metrics.height())});
            x += width + space;
        }
        return top + step;
    }
};

// Lines of C++ as a code editor shows them (leading blanks are the indent; the empty line is a blank one).
inline QStringList codeLines()
{
    return {
        QStringLiteral("int parse(const char* text, std::size_t length)"),
        QStringLiteral("{"),
        QStringLiteral("    std::vector<Token> tokens;"),
        QStringLiteral("    for (std::size_t i = 0; i < length; ++i) {"),
        QStringLiteral("        if (text[i] == quote) return readString(text, i);"),
        QStringLiteral("        tokens.push_back(Token{kind, start, i});"),
        QStringLiteral("    }"),
        QStringLiteral("    // merge adjacent numbers before the second pass"),
        QStringLiteral("    return finish(tokens, options.strict);"),
        QStringLiteral("}"),
        QString(),
    };
}

} // namespace vantrop::test
