// One express card: the best phrasing, then other ways to say it, key terms and a tip.
#pragma once

#include "app/cards/ExpressActions.h"
#include "core/language/ExpressService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vantrop {

// One other way to say it, or one key term.
struct ExpressLine {
    Q_GADGET
    QML_VALUE_TYPE(expressLine)
    Q_PROPERTY(QString id READ idText FINAL)
    Q_PROPERTY(QString english MEMBER english FINAL)
    Q_PROPERTY(QString sub MEMBER sub FINAL)
    Q_PROPERTY(QString meaning MEMBER meaning FINAL)
    Q_PROPERTY(bool saved MEMBER saved FINAL)
public:
    QUuid id; // new for every line built
    QString english;
    QString sub;     // an alternative's tag, or a term's gloss
    QString meaning; // an alternative: the question the card answers; a term: its gloss
    bool saved = false;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    bool operator==(const ExpressLine&) const = default;
};

// The lines joined into one text: trimmed, empty ones and case-insensitive repeats dropped; a line ending in
// ".", "!", "?" or "…" is followed by a blank, any other by "; ".
QString joinEnglishLines(const QStringList& lines);
// "word" for fewer than two words; "sentence" for more than five, or two to five ending in ".", "!" or "?";
// else "phrase". The text is not trimmed first.
QString englishLineKind(const QString& text);

// Main thread only. The owner numbers its requests and calls begin() and applyMore() only for the latest; it
// reports a failed second stage with markFailed() and saves with setBestSaved() / markLineSaved().
class ExpressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a capture or an ask entry")
    Q_PROPERTY(bool hasBest READ hasBest NOTIFY bestChanged FINAL)
    Q_PROPERTY(QString bestText READ bestText NOTIFY bestChanged FINAL)
    Q_PROPERTY(QString bestAsk READ bestAsk NOTIFY bestChanged FINAL)
    Q_PROPERTY(QString bestNote READ bestNote NOTIFY bestChanged FINAL)
    Q_PROPERTY(QString asked READ asked NOTIFY askedChanged FINAL)
    Q_PROPERTY(QVariantList alternatives READ alternativeItems NOTIFY alternativesChanged FINAL)
    Q_PROPERTY(QVariantList terms READ termItems NOTIFY termsChanged FINAL)
    Q_PROPERTY(QString tip READ tip NOTIFY tipChanged FINAL)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged FINAL)
    Q_PROPERTY(bool bestSaved READ bestSaved NOTIFY bestSavedChanged FINAL)
public:
    static constexpr int maxAlternatives = 3;
    static constexpr int maxTerms = 3;

    explicit ExpressModel(QObject* parent = nullptr);

    const std::optional<ExpressBest>& best() const { return m_best; }
    bool hasBest() const { return m_best.has_value(); }
    QString bestText() const { return m_best ? m_best->best : QString(); }
    QString bestAsk() const { return m_best ? m_best->ask : QString(); }
    QString bestNote() const { return m_best ? m_best->note : QString(); }
    const QString& asked() const { return m_asked; }
    const QList<ExpressLine>& alternatives() const { return m_alternatives; }
    const QList<ExpressLine>& terms() const { return m_terms; }
    const QString& tip() const { return m_tip; }
    bool pending() const { return m_pending; }
    bool failed() const { return m_failed; }
    bool bestSaved() const { return m_bestSaved; }

    QVariantList alternativeItems() const;
    QVariantList termItems() const;

    // Every property back to its initial value: the card is empty.
    void reset();
    // The first stage arrived: the card shows it and awaits the second; earlier lines, tip and saved marks go.
    void begin(ExpressBest best, QString asked);
    // The second stage: up to three alternatives that do not repeat the best phrasing, the first three terms, the
    // tip; pending ends. Ignored while the card is empty.
    void applyMore(const ExpressMore& more);
    // The second stage failed: pending ends, failed is set.
    void markFailed();
    // The second stage as another card of the same first stage shows it: its alternatives, terms (saved marks
    // included), tip and failed flag; pending ends.
    void takeMore(const ExpressModel& source);
    void setBestSaved(bool saved);
    // Marks the alternative or term with this id saved; false when the card holds no such line.
    bool markLineSaved(const QUuid& id);
    // The line of either list with this id, or none.
    std::optional<ExpressLine> line(const QUuid& id) const;

    // best.ask when present and not empty, else asked.
    QString askedText() const;
    // The best phrasing, the alternatives and the terms joined by joinEnglishLines; empty without a best phrasing.
    QString englishText() const;
    // (english, englishLineKind of it) for each alternative, then each term.
    QList<std::pair<QString, QString>> linesWithKind() const;
    // The card as plain text, lines joined by "\n"; empty without a best phrasing.
    QString copyText() const;

    void setActions(ExpressActions actions) { m_actions = std::move(actions); }

    // ---- gestures ----
    Q_INVOKABLE void speak(const QString& english);
    Q_INVOKABLE void copyBest();
    Q_INVOKABLE void saveBest();
    Q_INVOKABLE void save(const QString& lineId);

Q_SIGNALS:
    void bestChanged();
    void askedChanged();
    void alternativesChanged();
    void termsChanged();
    void tipChanged();
    void pendingChanged();
    void failedChanged();
    void bestSavedChanged();

private:
    void setAlternatives(QList<ExpressLine> lines);
    void setTerms(QList<ExpressLine> lines);
    void setTip(QString tip);
    void setPending(bool pending);
    void setFailed(bool failed);
    void setAsked(QString asked);
    void setBest(std::optional<ExpressBest> best);

    std::optional<ExpressBest> m_best;
    QString m_asked;
    QList<ExpressLine> m_alternatives;
    QList<ExpressLine> m_terms;
    QString m_tip;
    bool m_pending = false;
    bool m_failed = false;
    bool m_bestSaved = false;
    ExpressActions m_actions;
};

} // namespace vantrop
