#include "capture/TextAssembler.h"

#include <algorithm>

namespace vantrop::TextAssembler {
namespace {

// Each pass below rewrites a buffer in place (its output is never longer than its input, and it never writes ahead
// of where it reads) and returns the new length, so a whole cleaning costs one allocation.

bool isBlank(char16_t u)
{
    return u == u' ' || u == u'\t';
}

// Where the letters of a second part start after "-", blanks, a line break (LF or CR LF) and blanks; -1 when the
// units from `i` (just after the first part) hold no continuation.
qsizetype continuationStart(const char16_t* in, qsizetype n, qsizetype i)
{
    if (i >= n || in[i] != hyphen) {
        return -1;
    }
    ++i;
    while (i < n && isBlank(in[i])) {
        ++i;
    }
    if (i < n && in[i] == u'\n') {
        ++i;
    } else if (i + 1 < n && in[i] == u'\r' && in[i + 1] == u'\n') {
        i += 2;
    } else {
        return -1;
    }
    while (i < n && isBlank(in[i])) {
        ++i;
    }
    if (i < n && isUTF16Letter(in[i])) {
        return i;
    }
    return -1;
}

// NUL and the other C0 controls but tab and the line breaks (LF, VT, FF, CR): other applications cut the text at
// a NUL, and fonts draw the controls as boxes.
bool isDroppedControl(char16_t u)
{
    return u < 0x20 && (u < u'\t' || u > u'\r');
}

qsizetype removeSoftHyphensAndControls(char16_t* p, qsizetype n)
{
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != softHyphen && !isDroppedControl(p[i])) {
            p[w++] = p[i];
        }
    }
    return w;
}

bool holdsSoftHyphenOrControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() == softHyphen || isDroppedControl(c.unicode()); });
}

qsizetype joinInPlace(char16_t* p, qsizetype n, const WordChecker* checker)
{
    // Only hyphens can start a join, so the text is copied in runs between them. A first part is the letter run
    // right before a hyphen; the second part of a join is consumed, so a hyphen right after it starts nothing.
    qsizetype w = 0;
    qsizetype r = 0;
    qsizetype consumedUntil = -1;
    while (r < n) {
        const qsizetype h = QStringView(p + r, n - r).indexOf(QChar(hyphen));
        if (h < 0) {
            std::copy(p + r, p + n, p + w);
            w += n - r;
            break;
        }
        const qsizetype at = r + h;
        const qsizetype secondStart =
            at > r && at != consumedUntil && isUTF16Letter(p[at - 1]) ? continuationStart(p, n, at) : -1;
        if (secondStart < 0) {
            std::copy(p + r, p + at + 1, p + w);
            w += at + 1 - r;
            r = at + 1;
            continue;
        }
        qsizetype firstStart = at;
        while (firstStart > r && isUTF16Letter(p[firstStart - 1])) {
            --firstStart;
        }
        qsizetype end = secondStart;
        while (end < n && isUTF16Letter(p[end])) {
            ++end;
        }
        bool joined = false;
        if (checker) {
            const qsizetype firstLength = at - firstStart;
            QString word(firstLength + (end - secondStart), Qt::Uninitialized);
            char16_t* q = reinterpret_cast<char16_t*>(word.data());
            std::copy(p + firstStart, p + at, q);
            std::copy(p + secondStart, p + end, q + firstLength);
            joined = checker->isWord(word);
        }
        std::copy(p + r, p + at, p + w);
        w += at - r;
        if (!joined) {
            p[w++] = hyphen; // w stays below secondStart: the line break is always dropped
        }
        std::copy(p + secondStart, p + end, p + w);
        w += end - secondStart;
        r = end;
        consumedUntil = end;
    }
    return w;
}

qsizetype collapseInPlace(char16_t* p, qsizetype n)
{
    qsizetype w = 0;
    bool pendingSpace = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (isUTF16Whitespace(u)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && w > 0) {
            p[w++] = u' ';
        }
        pendingSpace = false;
        p[w++] = u;
    }
    return w;
}

void repairInPlace(char16_t* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(p[i])) {
            continue;
        }
        if (QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i;
        } else {
            p[i] = QChar::ReplacementCharacter;
        }
    }
}

char16_t* units(QString& s)
{
    return reinterpret_cast<char16_t*>(s.data());
}

QString cleanBuffer(QStringView text, const WordChecker* checker, bool repair)
{
    QString buffer = text.toString();
    char16_t* p = units(buffer);
    qsizetype n = buffer.size();
    if (holdsSoftHyphenOrControl(text)) {
        n = removeSoftHyphensAndControls(p, n);
    }
    if (text.contains(QChar(hyphen))) {
        n = joinInPlace(p, n, checker);
    }
    n = collapseInPlace(p, n);
    if (repair) {
        repairInPlace(p, n);
    }
    buffer.truncate(n);
    return buffer;
}

} // namespace

QString clean(const std::optional<QString>& text, const WordChecker* checker)
{
    if (!text || text->isEmpty()) {
        return {};
    }
    return cleanBuffer(*text, checker, true);
}

QString cleanUnits(QStringView text, const WordChecker* checker)
{
    return cleanBuffer(text, checker, false);
}

QString joinHyphenated(QStringView text, const WordChecker* checker)
{
    QString buffer = text.toString();
    buffer.truncate(joinInPlace(units(buffer), buffer.size(), checker));
    return buffer;
}

QString collapseWhitespace(QStringView text)
{
    QString buffer = text.toString();
    buffer.truncate(collapseInPlace(units(buffer), buffer.size()));
    return buffer;
}

QStringView trimWhitespace(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isUTF16Whitespace(text[start].unicode())) {
        ++start;
    }
    while (end > start && isUTF16Whitespace(text[end - 1].unicode())) {
        --end;
    }
    return text.mid(start, end - start);
}

bool hasASCIILetter(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
            return true;
        }
    }
    return false;
}

QString decodeUnits(QStringView text)
{
    QString buffer = text.toString();
    repairInPlace(units(buffer), buffer.size());
    return buffer;
}

} // namespace vantrop::TextAssembler
