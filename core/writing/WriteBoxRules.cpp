/*
 * Decides whether text ends a sentence by walking backwards over grapheme clusters, not single
 * UTF-16 units. The text is cut into clusters once, then a shrinking count drops trailing white
 * space and after it closing marks, which leaves the terminator as the last cluster in view. A
 * full stop must then pass tests for a preceding dot, a preceding digit and a known abbreviation,
 * while the other terminators settle the answer at once.
 */
#include "core/writing/WriteBoxRules.h"

#include "core/foundation/TextHelpers.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <vector>

namespace vantrop {

namespace {

struct Sets {
    QSet<QString> terminators;
    QSet<QString> closers;
    QSet<QString> abbreviations;
};

QSet<QString> nfcSet(const QStringList& items)
{
    QSet<QString> set;
    for (const QString& item : items)
        set.insert(item.normalized(QString::NormalizationForm_C));
    return set;
}

const Sets& sets()
{
    // Built on the first call and shared afterwards. Entries are in NFC, so a lookup must
    // normalize too; abbreviations are lower case and keep their dot, so "Mr." is found only as
    // "mr.".
    static const Sets built{
        nfcSet({QStringLiteral("."), QStringLiteral("?"), QStringLiteral("!"), QStringLiteral("\u3002"),
                QStringLiteral("\uFF1F"), QStringLiteral("\uFF01")}),
        nfcSet({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral(")"), QStringLiteral("]"),
                QStringLiteral("}"), QStringLiteral("\u201D"), QStringLiteral("\u2019"), QStringLiteral("\uFF09"),
                QStringLiteral("\u300D"), QStringLiteral("\u300F"), QStringLiteral("\u3011"),
                QStringLiteral("\u300B")}),
        nfcSet({QStringLiteral("e.g."), QStringLiteral("i.e."), QStringLiteral("mr."), QStringLiteral("mrs."),
                QStringLiteral("ms."), QStringLiteral("dr."), QStringLiteral("vs."), QStringLiteral("st."),
                QStringLiteral("no."), QStringLiteral("approx.")}),
    };
    return built;
}

bool isOne(QStringView character, char16_t unit)
{
    return character.size() == 1 && character.front() == QChar(unit);
}

} // namespace

bool WriteBoxRules::endsSentence(QStringView text)
{
    // The grapheme clusters of the text, as offsets of their starts plus the end.
    std::vector<qsizetype> bounds;
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
        bounds.push_back(0);
        while (finder.toNextBoundary() > 0)
            bounds.push_back(finder.position());
        // Cluster k spans bounds k to k + 1, so the last bound must be the end of the text. Empty
        // text has the single bound 0 and therefore no clusters.
        if (bounds.back() != text.size())
            bounds.push_back(text.size());
    }
    // The view holds the clusters [0, count).
    qsizetype count = qsizetype(bounds.size()) - 1;
    const auto character = [&](qsizetype k) {
        return text.sliced(bounds[size_t(k)], bounds[size_t(k + 1)] - bounds[size_t(k)]);
    };
    const auto nfc = [](QStringView c) { return c.toString().normalized(QString::NormalizationForm_C); };
    const Sets& s = sets();

    while (count > 0 && isWhitespace(character(count - 1).toUcs4().value(0)))
        --count;
    if (count == 0)
        return false;
    // Nested closers fall one at a time: in (He said "Go.") the bracket goes first, then the
    // quote, leaving the full stop.
    while (s.closers.contains(nfc(character(count - 1)))) {
        if (--count == 0)
            return false;
    }

    const QString last = nfc(character(count - 1));
    if (!s.terminators.contains(last))
        return false;
    if (last != u".")
        return true;

    if (count >= 2 && nfc(character(count - 2)) == u".")
        return false;

    if (count >= 2) {
        // "3." may be a list number or the start of "3.14", so it does not count as an end.
        const QList<uint> scalars = character(count - 2).toUcs4();
        if (scalars.size() == 1 && QChar::category(char32_t(scalars.front())) == QChar::Number_DecimalDigit)
            return false;
    }

    qsizetype wordStart = 0;
    // Starts at the dot itself so that the word keeps it: "(e.g." stops at the bracket and yields
    // "e.g.". Without a separator the word starts at 0.
    for (qsizetype k = count - 1; k >= 0; --k) {
        const QStringView c = character(k);
        if (isOne(c, u' ') || isOne(c, u'\n') || isOne(c, u'\t') || isOne(c, u'(')) {
            wordStart = k + 1;
            break;
        }
    }
    const QStringView word = text.sliced(bounds[size_t(wordStart)], bounds[size_t(count)] - bounds[size_t(wordStart)]);
    return !s.abbreviations.contains(word.toString().toLower().normalized(QString::NormalizationForm_C));
}

} // namespace vantrop
