// One question of the ask feed: its text and origin, the card it was routed to, and as children its request (phase,
// run, hand-over wait), what is open on its card, the results of its card and the per-entry models of the cards that
// keep their own state.
#pragma once

#include "app/ask/AskAnswerCard.h"
#include "app/ask/AskEntryOpen.h"
#include "app/ask/AskEntryRequest.h"
#include "app/ask/AskEntrySaves.h"
#include "app/ask/AskEntryTexts.h"
#include "app/ask/AskGrammarCard.h"
#include "app/ask/AskTranslationCard.h"
#include "app/ask/ChangeAsk.h"
#include "app/cards/ExpressModel.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "capture/CaptureSource.h"
#include "core/foundation/JSONValue.h"
#include "core/language/AskCard.h"
#include "core/language/AskPrevious.h"
#include "core/language/AskService.h"
#include "core/language/Followup.h"
#include "core/library/LibraryRecords.h"
#include "platform/x11/DesktopWindows.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vantrop {

// Main thread only. An entry is shared by the feed, the undo stash, a bubble's own asks, its views and running
// tasks: always made by create() and held as std::shared_ptr (QML sees AskEntry* with C++ ownership); weak
// references are std::weak_ptr. Every published property has its NOTIFY signal, and each change of a published field,
// of the request's phase, of the open states, of the translation, answer and grammar cards, of the saves (starring
// aside) and of the express, grammar and follow-up models also emits changed() once.
class AskEntry : public QObject, public std::enable_shared_from_this<AskEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window and the ask runner")
    Q_PROPERTY(QString id READ idText CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QString origin READ originName CONSTANT FINAL)
    Q_PROPERTY(bool redone READ redone CONSTANT FINAL)
    Q_PROPERTY(bool standalone READ standalone CONSTANT FINAL)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardChanged FINAL)
    // The card's family ("translation", "howToSay", ...); empty without a card.
    Q_PROPERTY(QString family READ familyName NOTIFY cardChanged FINAL)
    Q_PROPERTY(QString cardSubject READ cardSubject NOTIFY cardChanged FINAL)
    Q_PROPERTY(bool cardLong READ cardLong NOTIFY cardChanged FINAL)
    Q_PROPERTY(vantrop::AskEntryRequest* request READ request CONSTANT FINAL)
    Q_PROPERTY(vantrop::AskEntryOpen* open READ open CONSTANT FINAL)
    Q_PROPERTY(vantrop::AskTranslationCard* translationCard READ translationCard CONSTANT FINAL)
    Q_PROPERTY(vantrop::AskEntrySaves* saves READ saves CONSTANT FINAL)
    Q_PROPERTY(vantrop::ExpressModel* express READ express CONSTANT FINAL)
    Q_PROPERTY(vantrop::AskAnswerCard* answerCard READ answerCard CONSTANT FINAL)
    Q_PROPERTY(vantrop::AskGrammarCard* grammarCard READ grammarCard CONSTANT FINAL)
    Q_PROPERTY(vantrop::FollowupModel* followup READ followup CONSTANT FINAL)
public:
    // What an entry is made of.
    struct Init {
        QString text = {};
        AskOrigin origin = AskOrigin::typed;
        CaptureSource source = CaptureSource::manual;
        std::optional<QString> context = std::nullopt;
        std::optional<platform::RunningApplication> target = std::nullopt;
        bool redone = false;
        std::optional<AskCard> card = std::nullopt;
        bool standalone = false;
    };

    // A new entry: a new id, phase routing without a card and working with one, every flag false, every result
    // none, new card models; the grammar scene guessed from the source's application and host.
    static std::shared_ptr<AskEntry> create(Init init);

    // ---- constant fields ----
    const QUuid& id() const { return m_id; }
    QString idText() const { return m_id.toString(QUuid::WithoutBraces); }
    const QString& text() const { return m_text; }
    AskOrigin origin() const { return m_origin; }
    QString originName() const;
    bool redone() const { return m_redone; }
    bool standalone() const { return m_standalone; }
    const CaptureSource& source() const { return m_source; }
    const std::optional<QString>& context() const { return m_context; }
    const std::optional<platform::RunningApplication>& target() const { return m_target; }

    // The earlier entry whose answer this typed question follows on; never keeps it alive.
    std::shared_ptr<AskEntry> followsOn() const { return m_followsOn.lock(); }
    void setFollowsOn(const std::shared_ptr<AskEntry>& entry) { m_followsOn = entry; }

    // ---- published fields ----
    const std::optional<AskCard>& card() const { return m_card; }
    void setCard(std::optional<AskCard> card);
    bool hasCard() const { return m_card.has_value(); }
    // The family of the card; none without a card.
    std::optional<AskFamily> family() const;
    QString familyName() const;
    QString cardSubject() const { return m_card ? m_card->subject() : QString(); }
    bool cardLong() const { return m_card && m_card->isLong(); }

    AskEntryRequest* request() const { return m_request; }
    AskEntryOpen* open() const { return m_open; }

    AskTranslationCard* translationCard() const { return m_translationCard; }
    AskEntrySaves* saves() const { return m_saves; }
    ExpressModel* express() const { return m_express; }
    AskAnswerCard* answerCard() const { return m_answerCard; }

    AskGrammarCard* grammarCard() const { return m_grammarCard; }
    FollowupModel* followup() const { return m_followup; }

    // Clears the card results before a new run: translation, term type, clipped length, the express card, best,
    // more, moreFailed, meaning, the grammar check, the change questions (generation + 1) and the grammar phase
    // (idle). Saved marks, open states and follow-up threads stay.
    void resetResults();

    // The change-question thread of a grammar change, made on first use; null unless the entry is a grammar entry
    // with a check result holding that change.
    Q_INVOKABLE vantrop::ChangeAsk* changeAsk(int index);

    // ---- derived texts ----
    // The texts derived from this entry's results.
    AskEntryTexts texts() const { return AskEntryTexts(*this); }

Q_SIGNALS:
    // Once for every change of a published field, of the cards and saves (starring aside) and of the models.
    void changed();
    void cardChanged();

private:
    struct Passkey {};

public:
    AskEntry(Passkey, Init init);

private:
    template <typename T> void publish(T& field, T value, void (AskEntry::*signal)());
    void forward(QObject* model);

    QUuid m_id;
    QString m_text;
    AskOrigin m_origin;
    bool m_redone;
    bool m_standalone;
    std::weak_ptr<AskEntry> m_followsOn;
    CaptureSource m_source;
    std::optional<QString> m_context;
    std::optional<platform::RunningApplication> m_target;
    std::optional<AskCard> m_card;
    AskEntryRequest* m_request;
    AskEntryOpen* m_open;
    AskTranslationCard* m_translationCard;
    AskEntrySaves* m_saves;
    ExpressModel* m_express;
    AskAnswerCard* m_answerCard;
    AskGrammarCard* m_grammarCard;
    FollowupModel* m_followup;
};

} // namespace vantrop
