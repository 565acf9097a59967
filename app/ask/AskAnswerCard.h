// The results of an entry's answer card: the best answer, the further ways and terms, their saved marks and whether
// the ways are open.
#pragma once

#include "core/language/AskService.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// Main thread only; owned by its entry. Every published property has its NOTIFY signal, and each change of a
// published field also emits changed() once.
class AskAnswerCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(bool hasBest READ hasBest NOTIFY bestChanged FINAL)
    Q_PROPERTY(bool bestOffTopic READ bestOffTopic NOTIFY bestChanged FINAL)
    Q_PROPERTY(QString bestAnswer READ bestAnswer NOTIFY bestChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY moreChanged FINAL)
    // The answer ways (best's way, then more's, near-repeats dropped): {english, tag, note, saved} each.
    Q_PROPERTY(QVariantList ways READ wayItems NOTIFY waysChanged FINAL)
    // more's terms: {english, meaning, saved} each.
    Q_PROPERTY(QVariantList terms READ termItems NOTIFY waysChanged FINAL)
    Q_PROPERTY(QString tip READ tip NOTIFY moreChanged FINAL)
    Q_PROPERTY(QString detail READ detail NOTIFY moreChanged FINAL)
    Q_PROPERTY(bool moreFailed READ moreFailed NOTIFY moreFailedChanged FINAL)
    Q_PROPERTY(bool waysOpen READ waysOpen WRITE setWaysOpen NOTIFY waysOpenChanged FINAL)
    Q_PROPERTY(QStringList savedWays READ savedWayList NOTIFY savedWaysChanged FINAL)
    Q_PROPERTY(QStringList savedTerms READ savedTermList NOTIFY savedTermsChanged FINAL)
    Q_PROPERTY(bool savedAll READ savedAll NOTIFY savedAllChanged FINAL)
public:
    explicit AskAnswerCard(QObject* parent);

    const std::optional<AskBest>& best() const { return m_best; }
    void setBest(std::optional<AskBest> best);
    bool hasBest() const { return m_best.has_value(); }
    bool bestOffTopic() const { return m_best && m_best->offTopic; }
    QString bestAnswer() const { return m_best ? m_best->answer : QString(); }
    const std::optional<AskMore>& more() const { return m_more; }
    void setMore(std::optional<AskMore> more);
    bool hasMore() const { return m_more.has_value(); }
    QString tip() const { return m_more ? m_more->tip : QString(); }
    QString detail() const { return m_more ? m_more->detail : QString(); }
    // AskService::combineWays of best and more.
    QList<AskWay> ways() const;
    QVariantList wayItems() const;
    QVariantList termItems() const;
    bool moreFailed() const { return m_moreFailed; }
    void setMoreFailed(bool failed);
    bool waysOpen() const { return m_waysOpen; }
    void setWaysOpen(bool open);

    const QSet<QString>& savedWays() const { return m_savedWays; }
    void addSavedWay(const QString& english);
    QStringList savedWayList() const;
    const QSet<QString>& savedTerms() const { return m_savedTerms; }
    void addSavedTerm(const QString& english);
    QStringList savedTermList() const;
    bool savedAll() const { return m_savedAll; }
    void setSavedAll(bool saved);

Q_SIGNALS:
    // Once for every change of a published field.
    void changed();
    void bestChanged();
    void moreChanged();
    void waysChanged();
    void moreFailedChanged();
    void waysOpenChanged();
    void savedWaysChanged();
    void savedTermsChanged();
    void savedAllChanged();

private:
    template <typename T> void publish(T& field, T value, void (AskAnswerCard::*signal)());

    std::optional<AskBest> m_best;
    std::optional<AskMore> m_more;
    bool m_moreFailed = false;
    bool m_waysOpen = false;
    QSet<QString> m_savedWays;
    QSet<QString> m_savedTerms;
    bool m_savedAll = false;
};

} // namespace vantrop
