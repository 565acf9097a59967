// The state behind the grammar notes: the chosen list, the page shown, the statistics of the last 30 days, the
// two-step delete and the short notice. It talks to the server only through a GrammarNotesSource and hands QML
// plain values, every text already derived in the interface language.
#pragma once

#include "app/notes/GrammarNotesPageView.h"
#include "core/foundation/EventSource.h"
#include "core/foundation/JSONValue.h"
#include "core/writing/GrammarNotesRecords.h"
#include "core/writing/GrammarNotesSource.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace vantrop {

// The notification posted when something was added to the notes; the sidebar reloads its notes tab on it.
inline constexpr auto grammarNotesChanged = "VantropGrammarNotesChanged";

// Main thread only. The sidebar makes it the first time its notes tab is selected and calls load() each time the
// tab is selected. Overlapping operations are resolved by their number: only the latest request decides the page.
//
// The values handed to QML through pageView (keys fixed; "" for a text means the element is left out):
// pointGroups: [{category, title (the section header), points: [{id, title, times, rule, lastSeen}]}], in the
//     order of the list's sections.
// records: [{id, place, summary, output}]; output already cut to 160 characters and "…".
// point: {id, title, categoryLine, ruleTitle, rule, examplesTitle, examples: [row], contrastTitle, contrast,
//     notesTitle, notes: [row], historyTitle ("" without history), history: [{recordId, text, corrected, meta}],
//     deleteTitle}; examples and notes rows already begin with "· ", corrected with "→ ". Empty on other pages.
// record: {id, place, draftTitle, draft, outputTitle, output, meaningTitle, meaning, itemsTitle ("" without items),
//     items: [{title, meta, note}], qaTitle ("" without messages), messages: [{content, fromUser}], deleteTitle}.
//     Empty on other pages.
// messageText: the text of the message block of the page ("" on a page without one: a non-empty list or a detail
//     page); messageButton its button title ("" for none). The button calls reload(), or signIn() on "signedOut".
// deleteText: the delete control's label (the title, or the confirmation text while armed).
class GrammarNotesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sidebar")
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged FINAL)
    // The values of the page shown (pageKind, pointGroups, point, messageText, ...).
    Q_PROPERTY(vantrop::GrammarNotesPageView* pageView READ pageView CONSTANT FINAL)
    Q_PROPERTY(QString statsLine READ statsLine NOTIFY statsChanged FINAL)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY deleteStateChanged FINAL)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deleteStateChanged FINAL)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY deleteStateChanged FINAL)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged FINAL)
    Q_PROPERTY(int pageId READ pageId NOTIFY pageIdChanged FINAL)
public:
    enum class Tab { points, records };

    struct Failed {
        QString message;
        bool retry = false;
        bool operator==(const Failed&) const = default;
    };
    struct Record {
        QUuid id;
        JSONValue json;
        bool operator==(const Record&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };
    using Page = std::variant<Failed, QList<GrammarPointSummary>, QList<WritingRecordSummary>, GrammarPointDetail,
                              Record, Loading, SignedOut>;

    static constexpr std::chrono::milliseconds noticeTime{2500};

    GrammarNotesModel(GrammarNotesSource& source, std::function<bool()> isSignedIn, std::function<void()> signIn,
                      QObject* parent = nullptr);
    ~GrammarNotesModel() override;

    // Shows the list of tab() and refreshes the statistics. Never throws (nor do the others): failures become pages
    // or notices.
    QCoro::Task<> load();
    QCoro::Task<> openPoint(QUuid id);
    QCoro::Task<> openRecord(QUuid id);
    // The first call on a detail page arms the delete, the second deletes what the page shows.
    QCoro::Task<> requestDelete();

    Tab tabValue() const { return m_tab; }
    void setTab(Tab tab);
    const Page& page() const { return m_page; }
    const std::optional<WritingStats>& stats() const { return m_stats; }
    const std::optional<QUuid>& confirmingDeleteId() const { return m_confirmingDelete; }
    const std::optional<QString>& noticeValue() const { return m_notice; }
    // Shows the text for noticeTime (or what setNoticeTime set), restarting the time.
    void showNotice(const QString& text);
    void setNoticeTime(std::chrono::milliseconds time);

    QString tab() const;
    GrammarNotesPageView* pageView() const { return m_pageView; }
    QString statsLine() const;
    // Whether the delete of the page shown is armed.
    bool confirmingDelete() const;
    bool deleting() const { return m_deleting; }
    QString deleteText() const;
    QString notice() const { return m_notice.value_or(QString()); }
    int pageId() const { return m_pageId; }

    // The user's gestures; each starts the operation and does not wait for it.
    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void reload();
    // A card: the point of that id on the points list, else the record of that id (a record card, a history card).
    Q_INVOKABLE void open(const QString& id);
    Q_INVOKABLE void remove();
    Q_INVOKABLE void back();
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void tabChanged();
    void statsChanged();
    void deleteStateChanged();
    void noticeChanged();
    void pageIdChanged();

private:
    enum class DetailKind { point, record };

    int startRequest();
    void setPage(Page page);
    void setStats(std::optional<WritingStats> stats);
    void setDeleting(bool deleting);
    // The page for a failed request, or none for a cancellation.
    static std::optional<Page> failurePage(std::exception_ptr error, bool retry);
    // The page of a request that ended, applied only when it is still the latest; a cancelled request puts back
    // the page shown before it.
    void finish(int seq, std::optional<Page> page);
    QCoro::Task<std::optional<WritingStats>> statsOrNone();
    QCoro::Task<> openDetail(QUuid id, DetailKind kind);

    GrammarNotesSource& m_source;
    std::function<bool()> m_isSignedIn;
    std::function<void()> m_signIn;
    Tab m_tab = Tab::points;
    Page m_page = Loading{};
    // The page shown before the loading page of the running requests.
    std::optional<Page> m_beforeLoading;
    std::optional<WritingStats> m_stats;
    std::optional<QUuid> m_confirmingDelete;
    bool m_deleting = false;
    std::optional<QString> m_notice;
    int m_pageId = 0;
    int m_seq = 0;
    GrammarNotesPageView* m_pageView;
    QTimer m_noticeTimer;
    EventSubscription m_languageSubscription;
};

} // namespace vantrop
