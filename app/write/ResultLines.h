// What the write result view shows beside its marked text: the meaning line and its sentence star.
#pragma once

#include "app/write/SentenceStarState.h"
#include "app/write/WriteResultModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class ResultLines : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::WriteResultModel* check READ check WRITE setCheck NOTIFY checkChanged FINAL)
    // The result's meaning; empty without one.
    Q_PROPERTY(QString meaning READ meaning NOTIFY linesChanged FINAL)
    // The meaning line may carry a star: a result that is not clean, of one sentence with one group, with at
    // least one of that group's changes still applied.
    Q_PROPERTY(bool starOffered READ starOffered NOTIFY linesChanged FINAL)
    // The star's state (see sentenceStarState).
    Q_PROPERTY(QVariantMap star READ star NOTIFY linesChanged FINAL)
public:
    explicit ResultLines(QObject* parent = nullptr);

    WriteResultModel* check() const { return m_check; }
    void setCheck(WriteResultModel* check);
    QString meaning() const { return m_meaning; }
    bool starOffered() const { return m_starOffered; }
    QVariantMap star() const { return m_star; }

Q_SIGNALS:
    void checkChanged();
    void linesChanged();

private:
    void refresh();

    QPointer<WriteResultModel> m_check;
    QMetaObject::Connection m_connection;
    QString m_meaning;
    bool m_starOffered = false;
    QVariantMap m_star = noSentenceStar();
};

} // namespace vantrop
