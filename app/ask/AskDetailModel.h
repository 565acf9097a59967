// The lines of an explanatory detail text: plain lines and bullet points.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

struct AskDetailLine {
    bool point = false;
    QString text;

    bool operator==(const AskDetailLine&) const = default;
};

// The text split at every line break (LF, VT, FF, CR, CRLF, U+0085, U+2028, U+2029), each piece trimmed of white
// space, empty pieces dropped; a piece starting with "-", "•" or "·" is a point whose text is the rest, trimmed.
QList<AskDetailLine> askDetailLines(const QString& text);

// `AskDetailModel { id: lines; text: ... }`, then `Repeater { model: lines.lines }` of {point, text}.
class AskDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QVariantList lines READ lineItems NOTIFY textChanged FINAL)
public:
    explicit AskDetailModel(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QVariantList lineItems() const;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

} // namespace vantrop
