// The reader of SVG path data that icons and marks are drawn from.
#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

// A cursor over path data split into characters (grapheme clusters).
struct PathScanner {
    QStringList chars;
    qsizetype index = 0;

    explicit PathScanner(const QString& data);

    bool atEnd() const { return index >= chars.size(); }
    // Moves past spaces, commas, tabs and line breaks (U+000A to U+000D, U+0085, U+2028, U+2029).
    void skipSeparators();
    // Reads one number after separators; nullopt when the token read does not convert (its characters stay
    // consumed).
    std::optional<double> number();
    // Reads "0" or "1" after separators; nullopt, consuming nothing, at anything else.
    std::optional<bool> flag();
};

// The path the data describe. Never fails: reading stops at the first command or number it cannot read, and the
// path built so far is returned (possibly empty). Arcs become cubic curves.
QPainterPath parseSVGPath(const QString& data);

} // namespace vantrop
