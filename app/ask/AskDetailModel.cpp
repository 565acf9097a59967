#include "app/ask/AskDetailModel.h"

#include <QVariantMap>

namespace vantrop {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0a: // line feed
    case 0x0b: // vertical tab
    case 0x0c: // form feed
    case 0x0d: // carriage return (a CRLF pair is two breaks with nothing between)
    case 0x85: // next line
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isPointMark(QChar c)
{
    return c == u'-' || c == u'•' || c == u'·';
}

} // namespace

QList<AskDetailLine> askDetailLines(const QString& text)
{
    QList<AskDetailLine> lines;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        // The pieces hold no line breaks, so trimming removes only white space.
        const QString piece = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (piece.isEmpty())
            return;
        if (isPointMark(piece.front()))
            lines.append({true, piece.mid(1).trimmed()});
        else
            lines.append({false, piece});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i)))
            take(i);
    }
    take(text.size());
    return lines;
}

AskDetailModel::AskDetailModel(QObject* parent) : QObject(parent) {}

void AskDetailModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QVariantList AskDetailModel::lineItems() const
{
    QVariantList items;
    for (const AskDetailLine& line : askDetailLines(m_text))
        items.append(QVariantMap{{QStringLiteral("point"), line.point}, {QStringLiteral("text"), line.text}});
    return items;
}

} // namespace vantrop
