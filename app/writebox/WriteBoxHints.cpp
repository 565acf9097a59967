/*
 * Turns a hint string into runs the view can draw, and picks the language badge's text. hintPieces
 * splits the string and passes each piece to runsOf, which scans for braces, asks keyShown about
 * each name and gathers the rest through appendPlain; hintPieceItems repacks the outcome for QML.
 * Nothing is kept between calls.
 */
#include "app/writebox/WriteBoxHints.h"

#include "core/foundation/L.h"

#include <QVariantMap>

#include <array>
#include <utility>

namespace vantrop {

namespace {

constexpr std::array<std::pair<const char16_t*, const char16_t*>, 4> keyTokens{{
    {u"enter", u"\u21B5"},
    {u"shiftEnter", u"\u21E7\u21B5"},
    {u"esc", u"Esc"},
    {u"tab", u"Tab"},
}};

std::optional<QString> keyShown(QStringView name)
{
    for (const auto& [token, shown] : keyTokens) {
        if (name == QStringView(token))
            return QString::fromUtf16(shown);
    }
    return std::nullopt;
}

// Extends the last run when it is plain, so text gathered in several steps stays one run: "{x}"
// arrives as "{" and then "x}" but ends as the single run "{x}". Empty text adds nothing, so two
// adjacent keys have no blank run between them.
void appendPlain(QList<HintRun>& runs, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && !runs.back().key)
        runs.back().text += text;
    else
        runs.append({text.toString(), false});
}

QList<HintRun> runsOf(const QString& piece)
{
    QList<HintRun> runs;
    qsizetype cursor = 0;
    while (true) {
        const qsizetype open = piece.indexOf(u'{', cursor);
        if (open < 0) {
            appendPlain(runs, QStringView(piece).mid(cursor));
            break;
        }
        const qsizetype close = piece.indexOf(u'}', open + 1);
        const std::optional<QString> shown =
            close < 0 ? std::nullopt : keyShown(QStringView(piece).mid(open + 1, close - open - 1));
        // Only the brace is consumed here, not the whole name, so a token nested behind it is
        // still found: in "{{enter}" the first name read is "{enter", which is unknown, so "{"
        // becomes plain text and the next pass finds the key.
        if (!shown) {
            appendPlain(runs, QStringView(piece).mid(cursor, open + 1 - cursor));
            cursor = open + 1;
            continue;
        }
        appendPlain(runs, QStringView(piece).mid(cursor, open - cursor));
        runs.append({*shown, true});
        cursor = close + 1;
    }
    return runs;
}

} // namespace

QList<QList<HintRun>> hintPieces(const QString& hint)
{
    const QStringList pieces = hint.split(QStringLiteral(" \u00B7 "));
    QList<QList<HintRun>> result;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = i + 1 < pieces.size() ? pieces[i] + QStringLiteral(" \u00B7") : pieces[i];
        result.append(runsOf(piece));
    }
    return result;
}

QVariantList hintPieceItems(const QString& hint)
{
    QVariantList items;
    for (const QList<HintRun>& piece : hintPieces(hint)) {
        QVariantList runs;
        for (const HintRun& run : piece)
            runs.append(QVariantMap{{QStringLiteral("text"), run.text}, {QStringLiteral("key"), run.key}});
        // The explicit QVariant keeps the piece as one nested element; appending the bare list
        // would splice its runs into items and lose the piece borders.
        items.append(QVariant(runs));
    }
    return items;
}

std::optional<QString> languageBadge(int scriptMix, const std::optional<QString>& resultLanguage)
{
    if (scriptMix == 1)
        return L::text(QStringLiteral("writeBox.mixed"));
    if (scriptMix != 2)
        return std::nullopt;
    // Cutting to two letters drops a region: "pt-BR" becomes "pt" and looks up "lang.input.pt".
    const QString code = resultLanguage.value_or(QStringLiteral("zh")).toLower().left(2);
    const QString key = QStringLiteral("lang.input.") + code; // the languages with a name of their own
    const QString name = L::text(key, {}, L::Fallback{L::text(QStringLiteral("lang.input.other"))});
    return L::text(QStringLiteral("express.direction"), {{QStringLiteral("from"), name}});
}

} // namespace vantrop
