#include "capture/TextAssembler.h"

namespace vantrop::TextAssembler {
namespace {

bool isBlank(char16_t u)
{
    return u == u' ' || u == u'\t';
}

// Where the letters of a second part start after "-", blanks, a line break (LF or CR LF) and blanks; -1 when the
// units from `i` (just after the first part) hold no continuation.
qsizetype continuationStart(QStringView units, qsizetype i)
{
    const qsizetype n = units.size();
    if (i >= n || units[i] != QChar(hyphen)) {
        return -1;
    }
    ++i;
    while (i < n && isBlank(units[i].unicode())) {
        ++i;
    }
    if (i < n && units[i] == u'\n') {
        ++i;
    } else if (i + 1 < n && units[i] == u'\r' && units[i + 1] == u'\n') {
        i += 2;
    } else {
        return -1;
    }
    while (i < n && isBlank(units[i].unicode())) {
        ++i;
    }
    if (i < n && isUTF16Letter(units[i].unicode())) {
        return i;
    }
    return -1;
}

} // namespace

QString clean(const std::optional<QString>& text, const WordChecker* checker)
{
    if (!text || text->isEmpty()) {
        return {};
    }
    return decodeUnits(cleanUnits(*text, checker));
}

QString cleanUnits(QStringView units, const WordChecker* checker)
{
    QString withoutSoftHyphens;
    if (units.contains(QChar(softHyphen))) {
        withoutSoftHyphens.reserve(units.size());
        for (QChar c : units) {
            if (c.unicode() != softHyphen) {
                withoutSoftHyphens.append(c);
            }
        }
        units = withoutSoftHyphens;
    }
    if (!units.contains(QChar(hyphen))) {
        return collapseWhitespace(units);
    }
    return collapseWhitespace(joinHyphenated(units, checker));
}

QString joinHyphenated(QStringView units, const WordChecker* checker)
{
    QString out;
    out.reserve(units.size());
    const qsizetype n = units.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isUTF16Letter(units[i].unicode())) {
            // Copy the run up to the next letter at once.
            const qsizetype start = i;
            while (i < n && !isUTF16Letter(units[i].unicode())) {
                ++i;
            }
            out.append(units.mid(start, i - start));
            continue;
        }
        const qsizetype firstStart = i;
        while (i < n && isUTF16Letter(units[i].unicode())) {
            ++i;
        }
        const QStringView first = units.mid(firstStart, i - firstStart);
        const qsizetype secondStart = continuationStart(units, i);
        if (secondStart < 0) {
            out.append(first);
            continue;
        }
        qsizetype end = secondStart;
        while (end < n && isUTF16Letter(units[end].unicode())) {
            ++end;
        }
        const QStringView second = units.mid(secondStart, end - secondStart);
        QString joined = first.toString();
        joined.append(second);
        if (checker && checker->isWord(joined)) {
            out.append(joined);
        } else {
            out.append(first);
            out.append(QChar(hyphen));
            out.append(second);
        }
        i = end;
    }
    return out;
}

QString collapseWhitespace(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (isUTF16Whitespace(text[i].unicode())) {
            pendingSpace = true;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !isUTF16Whitespace(text[i].unicode())) {
            ++i;
        }
        if (pendingSpace && !out.isEmpty()) {
            out.append(QChar(u' '));
        }
        pendingSpace = false;
        out.append(text.mid(start, i - start));
    }
    return out;
}

QStringView trimWhitespace(QStringView units)
{
    qsizetype start = 0;
    qsizetype end = units.size();
    while (start < end && isUTF16Whitespace(units[start].unicode())) {
        ++start;
    }
    while (end > start && isUTF16Whitespace(units[end - 1].unicode())) {
        --end;
    }
    return units.mid(start, end - start);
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

QString decodeUnits(QStringView units)
{
    QString out;
    out.reserve(units.size());
    const qsizetype n = units.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = units[i];
        if (c.isHighSurrogate() && i + 1 < n && units[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(units[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace vantrop::TextAssembler
