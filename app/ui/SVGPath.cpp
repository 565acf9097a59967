/*
 * Turns SVG path data into a QPainterPath. A scanner holds the text as grapheme clusters and the
 * one reading position; the command loop takes a letter, or a bare number that repeats the last
 * command, and pulls the arguments from the scanner. The current point, the subpath's start and
 * the last control point are carried between commands, because relative coordinates, closing and
 * smooth curves depend on them. Whatever cannot be read ends the loop.
 */
#include "app/ui/SVGPath.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>

namespace vantrop {

namespace {

// Only the first code point counts, so a character with combining marks is classed by its base. An
// empty string gives 0.
char32_t firstScalar(const QString& character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() >= 2 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(character.at(0), character.at(1));
    return character.at(0).unicode();
}

bool isSeparator(const QString& character)
{
    if (character == u" " || character == u"," || character == u"\t")
        return true;
    // A carriage return and line feed form a single cluster; testing its first code point catches
    // the pair as one separator.
    const char32_t c = firstScalar(character);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The standard conversion of a whole decimal token: optional sign, digits with at most one point, an optional
// exponent. Anything else (or a value out of range) converts to nothing.
std::optional<double> toDouble(const QString& token)
{
    QByteArray bytes;
    for (QChar c : token) {
        // number() accepts any Unicode number, so digits of other scripts or with combining marks
        // are refused here, which also keeps the narrowing to char lossless.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars takes a minus but no plus, so a leading plus is stepped over by hand. The check
    // after it stops "+-5" from being read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+'))
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // A conversion that stops early is a failure: for "1e" from_chars reads 1 and leaves the e, so
    // end differs from last.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// The endpoint-to-centre conversion of an elliptical arc into at most four cubic curves per full turn.
void addArc(QPainterPath& path, QPointF current, double rx, double ry, double rotation, bool largeArc, bool sweep,
            QPointF end)
{
    constexpr double pi = 3.141592653589793;
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double phi = rotation * pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Half the chord, turned by -phi, puts the problem in the ellipse's own axes with the chord's
    // midpoint as origin: the start is (x1, y1) and the end (-x1, -y1).
    const double dx = (current.x() - end.x()) * 0.5;
    const double dy = (current.y() - end.y()) * 0.5;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;

    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the radii are too small to span the two points, so both grow by one factor. From (0,
    // 0) to (10, 0) with radii 1, lambda is 25: the radii become 5 and the centre (5, 0).
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double numerator = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    // After such scaling the numerator is 0 in exact arithmetic, but rounding can leave it
    // slightly negative; clamping keeps the square root real.
    double c = std::sqrt(std::max(0.0, numerator / denominator));
    if (largeArc == sweep)
        c = -c;
    const double cxp = c * rx * y1 / ry;
    const double cyp = -c * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (current.x() + end.x()) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (current.y() + end.y()) / 2;

    const double ux = (x1 - cxp) / rx;
    const double uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx;
    const double vy = (-y1 - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // atan2 gives the shorter turn; when its sign disagrees with the sweep flag, a full turn
    // corrects it. With sweep set, a delta of -1 becomes 5.283.
    if (sweep && delta < 0)
        delta += 6.283185307179586;
    else if (!sweep && delta > 0)
        delta -= 6.283185307179586;

    // Radii whose squares leave the range of a double give no centre: the arc is drawn as its chord.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(theta1) || !std::isfinite(delta)) {
        path.lineTo(end);
        return;
    }
    // A piece covers about a quarter turn at most, as a cubic follows a longer arc poorly: 5.283 /
    // 1.571 is 3.36, hence four pieces.
    const int n = int(std::ceil(std::abs(delta) / 1.5707963267948966));
    if (n == 0)
        return;
    const double step = delta / n;
    // Length of the control handles on a unit circle, about 0.552 for a quarter turn. It takes the
    // sign of step, so it suits both directions.
    const double k = 1.3333333333333333 * std::tan(step * 0.25);
    auto map = [&](double px, double py) {
        return QPointF(cx + rx * cosPhi * px - ry * sinPhi * py, cy + rx * sinPhi * px + ry * cosPhi * py);
    };
    double a = theta1;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        const double cosA = std::cos(a), sinA = std::sin(a);
        const double cosB = std::cos(b), sinB = std::sin(b);
        path.cubicTo(map(cosA - k * sinA, sinA + k * cosA), map(cosB + k * sinB, sinB - k * cosB), map(cosB, sinB));
        a = b;
    }
}

bool isOneOf(QChar c, const char* letters)
{
    for (const char* l = letters; *l; ++l)
        if (c == QLatin1Char(*l))
            return true;
    return false;
}

} // namespace

PathScanner::PathScanner(const QString& data)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, data);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        chars.append(data.mid(from, to - from));
        from = to;
    }
}

void PathScanner::skipSeparators()
{
    while (!atEnd() && isSeparator(chars.at(index)))
        ++index;
}

std::optional<double> PathScanner::number()
{
    skipSeparators();
    QString token;
    if (!atEnd() && (chars.at(index) == u"-" || chars.at(index) == u"+"))
        token += chars.at(index++);
    bool point = false;
    bool exponent = false;
    while (!atEnd()) {
        const QString& c = chars.at(index);
        const char32_t scalar = firstScalar(c);
        if (QChar::isNumber(scalar)) {
            token += c;
            ++index;
        } else if (c == u"." && !point && !exponent) {
            point = true;
            token += c;
            ++index;
        } else if ((c == u"e" || c == u"E") && !exponent) {
            exponent = true;
            token += c;
            ++index;
            if (!atEnd() && (chars.at(index) == u"-" || chars.at(index) == u"+"))
                token += chars.at(index++);
        } else {
            break;
        }
    }
    return toDouble(token);
}

std::optional<bool> PathScanner::flag()
{
    skipSeparators();
    if (atEnd())
        return std::nullopt;
    // One character is read, not a number, because flags may run together with what follows: in
    // "0110 10" the flags are 0 and 1 and the numbers 10 and 10.
    if (chars.at(index) == u"0") {
        ++index;
        return false;
    }
    if (chars.at(index) == u"1") {
        ++index;
        return true;
    }
    return std::nullopt;
}

namespace {

void readPath(QPainterPath& path, const QString& data)
{
    PathScanner s(data);
    QPointF current(0, 0);
    QPointF subpathStart(0, 0);
    QPointF lastControl(0, 0);
    bool lastControlValid = false;
    QChar repeat = u'M';
    QChar previous = u' ';

    for (;;) {
        s.skipSeparators();
        if (s.atEnd())
            return;
        QChar command;
        bool repeated = false;
        const QString& c = s.chars.at(s.index);
        const char32_t scalar = firstScalar(c);
        // e and E belong to numbers; here they fall to the number probe, which fails on them and
        // ends the reading.
        if (QChar::isLetter(scalar) && c != u"e" && c != u"E") {
            if (c.size() != 1)
                return; // a letter with marks is no command
            command = c.at(0);
            ++s.index;
        } else {
            // Only a probe: number() consumes its characters even on failure, so the index is put
            // back and the command reads the number itself.
            const qsizetype at = s.index;
            const bool hasNumber = s.number().has_value();
            s.index = at;
            if (!hasNumber)
                return;
            command = repeat;
            repeated = true;
        }

        const QChar upper = command.toUpper();
        const bool relative = command.isLower();
        // A copy taken before current moves, so all points of one relative command are measured
        // from where it began.
        const QPointF base = relative ? current : QPointF(0, 0);
        // Reads the next n numbers; false when one is missing.
        double v[7];
        auto numbers = [&](int n) {
            for (int i = 0; i < n; ++i) {
                const std::optional<double> value = s.number();
                if (!value)
                    return false;
                v[i] = *value;
            }
            return true;
        };

        switch (upper.unicode()) {
        case 'M': {
            if (!numbers(2))
                return;
            current = base + QPointF(v[0], v[1]);
            subpathStart = current;
            path.moveTo(current);
            // Further pairs after a move are lines: "m 5 5 10 0" moves to (5, 5) and draws to (15,
            // 5). The continue skips the common ending, which would set repeat to the move again.
            repeat = relative ? u'l' : u'L';
            previous = repeat;
            lastControlValid = false;
            continue;
        }
        case 'L':
            if (!numbers(2))
                return;
            current = base + QPointF(v[0], v[1]);
            path.lineTo(current);
            lastControlValid = false;
            break;
        case 'H':
            if (!numbers(1))
                return;
            current = QPointF(relative ? v[0] + current.x() : v[0], current.y());
            path.lineTo(current);
            lastControlValid = false;
            break;
        case 'V':
            if (!numbers(1))
                return;
            current = QPointF(current.x(), relative ? v[0] + current.y() : v[0]);
            path.lineTo(current);
            lastControlValid = false;
            break;
        case 'C': {
            if (!numbers(6))
                return;
            const QPointF c1 = base + QPointF(v[0], v[1]);
            const QPointF c2 = base + QPointF(v[2], v[3]);
            current = base + QPointF(v[4], v[5]);
            path.cubicTo(c1, c2, current);
            lastControl = c2;
            lastControlValid = true;
            break;
        }
        case 'S': {
            if (!numbers(4))
                return;
            // Mirrors the previous cubic's second control point through the current point: at (10,
            // 0) with the last control at (5, 5) this gives (15, -5). Checking previous matters
            // because quadratics store into lastControl too.
            const QPointF c1 = isOneOf(previous, "CcSs") && lastControlValid ? 2 * current - lastControl : current;
            const QPointF c2 = base + QPointF(v[0], v[1]);
            current = base + QPointF(v[2], v[3]);
            path.cubicTo(c1, c2, current);
            lastControl = c2;
            lastControlValid = true;
            break;
        }
        case 'Q': {
            if (!numbers(4))
                return;
            const QPointF control = base + QPointF(v[0], v[1]);
            current = base + QPointF(v[2], v[3]);
            path.quadTo(control, current);
            lastControl = control;
            lastControlValid = true;
            break;
        }
        case 'T': {
            if (!numbers(2))
                return;
            // The derived control is stored in turn, so in a chain of T commands each mirrors the
            // one before it. Without a quadratic before it, the curve is a straight line.
            const QPointF control = isOneOf(previous, "QqTt") && lastControlValid ? 2 * current - lastControl : current;
            current = base + QPointF(v[0], v[1]);
            path.quadTo(control, current);
            lastControl = control;
            lastControlValid = true;
            break;
        }
        case 'A': {
            if (!numbers(3))
                return;
            // Copied out because the endpoint is read into v[0] and v[1] further down.
            const double rx = v[0];
            const double ry = v[1];
            const double rotation = v[2];
            const std::optional<bool> largeArc = s.flag();
            if (!largeArc)
                return;
            const std::optional<bool> sweep = s.flag();
            if (!sweep || !numbers(2))
                return;
            const QPointF end = base + QPointF(v[0], v[1]);
            // These degenerate arcs become a straight line; in addArc() they would lead to
            // divisions by zero.
            if (rx == 0 || ry == 0 || (end.x() == current.x() && end.y() == current.y()))
                path.lineTo(end);
            else
                addArc(path, current, rx, ry, rotation, *largeArc, *sweep, end);
            current = end;
            lastControlValid = false;
            break;
        }
        case 'Z':
            if (repeated)
                return; // a number after Z: Z reads none, so repeating it would never move on
            path.closeSubpath();
            // A relative command after Z is measured from the subpath's start.
            current = subpathStart;
            lastControlValid = false;
            break;
        default:
            return;
        }
        repeat = command;
        previous = command;
    }
}

} // namespace

QPainterPath parseSVGPath(const QString& data)
{
    QPainterPath path;
    readPath(path, data);
    if (path.elementCount() > 0)
        path.setFillRule(Qt::WindingFill); // SVG's default, non-zero (setting it on an empty path would add a move)
    return path;
}

} // namespace vantrop
