// The values of the notes' page shown, as QML reads them: its kind, the failure, the lists, the detail pages and
// the message block, every text derived in the interface language.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

class GrammarNotesModel;

// Main thread only; made by its notes model, which calls changed() after each change of the page or the language.
// The keys of the values are those the notes model's comment lists.
class GrammarNotesPageView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the notes model")
    Q_PROPERTY(QString pageKind READ pageKind NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY pageChanged FINAL)
    Q_PROPERTY(bool failureRetry READ failureRetry NOTIFY pageChanged FINAL)
    Q_PROPERTY(QVariantList pointGroups READ pointGroups NOTIFY pageChanged FINAL)
    Q_PROPERTY(QVariantList records READ records NOTIFY pageChanged FINAL)
    Q_PROPERTY(QVariantMap point READ point NOTIFY pageChanged FINAL)
    Q_PROPERTY(QVariantMap record READ record NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString messageText READ messageText NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString messageButton READ messageButton NOTIFY pageChanged FINAL)
public:
    // The model must outlive it (it is the parent).
    explicit GrammarNotesPageView(GrammarNotesModel& model);

    QString pageKind() const;
    QString failureMessage() const;
    bool failureRetry() const;
    QVariantList pointGroups() const;
    QVariantList records() const;
    QVariantMap point() const;
    QVariantMap record() const;
    QString messageText() const;
    QString messageButton() const;

    // The page or the language changed: the values are made again on their next read; announces pageChanged.
    void changed();

Q_SIGNALS:
    void pageChanged();

private:
    // The values made on first read after each change.
    struct Derived {
        std::optional<QVariant> pointGroups, records, point, record;
    };

    const GrammarNotesModel& m_model;
    mutable Derived m_derived;
};

} // namespace vantrop
