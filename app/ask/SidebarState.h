// What a capture window's sidebar and its views share: the tab shown, the Ask input and where it came from, the
// question waiting for sign-in, the return tab of a collapse, and as children the feed's following and scrolling and
// the explanation tab's page state.
#pragma once

#include "app/ask/SidebarExplainPage.h"
#include "app/ask/SidebarFeedScroll.h"
#include "core/foundation/RawEnum.h"
#include "core/language/AskCard.h"
#include "core/language/AskInputSource.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

// The tabs of the main window view.
enum class MainTab { ask, explain, notes };

template <> struct RawValues<MainTab> {
    static constexpr std::array<std::pair<MainTab, std::string_view>, 3> table{{
        {MainTab::ask, "ask"},
        {MainTab::explain, "explain"},
        {MainTab::notes, "notes"},
    }};
};

// The hot keys shown under the Ask input, in their stored form ("⇧⌘1"); views show their Linux labels.
struct MainHints {
    QString clipboard = QStringLiteral("⇧⌘1");
    std::optional<QString> quick = QStringLiteral("⇧⌘0");

    // The label a Linux user reads ("Ctrl+Shift+1"); empty for a text that is no hot key.
    static QString label(const QString& stored);

    bool operator==(const MainHints&) const = default;
};

// Main thread only. One per capture window controller, for its whole life; the controller and the views change
// single fields, and every change of `input` runs reconcileInput() afterwards.
class SidebarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a capture window")
    // "ask", "explain" or "notes".
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged FINAL)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool hasFollowsFull READ hasFollowsFull NOTIFY followsFullChanged FINAL)
    Q_PROPERTY(QString followsFull READ followsFullText NOTIFY followsFullChanged FINAL)
    Q_PROPERTY(qreal inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged FINAL)
    // The Linux labels of the hints' hot keys; the quick one empty when there is none.
    Q_PROPERTY(QString clipboardHint READ clipboardHint NOTIFY hintsChanged FINAL)
    Q_PROPERTY(QString quickHint READ quickHint NOTIFY hintsChanged FINAL)
    Q_PROPERTY(bool hasPendingAsk READ hasPendingAsk NOTIFY pendingAskChanged FINAL)
    Q_PROPERTY(bool signedOut READ signedOut WRITE setSignedOut NOTIFY signedOutChanged FINAL)
    Q_PROPERTY(vantrop::SidebarFeedScroll* feedScroll READ feedScroll CONSTANT FINAL)
    // "grammar", "translate" or "" (no return tab).
    Q_PROPERTY(QString returnTo READ returnToName NOTIFY returnToChanged FINAL)
    Q_PROPERTY(vantrop::SidebarExplainPage* explainPage READ explainPage CONSTANT FINAL)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged FINAL)
    Q_PROPERTY(QQuickItem* inputView READ inputView WRITE setInputView NOTIFY inputViewChanged FINAL)
public:
    static constexpr qreal initialInputHeight = 46;

    // A question sent while signed out, waiting for sign-in.
    struct PendingAsk {
        QString text;
        AskOrigin origin = AskOrigin::typed;

        bool operator==(const PendingAsk&) const = default;
    };

    explicit SidebarState(QObject* parent = nullptr);

    MainTab tab() const { return m_tab; }
    void setTab(MainTab tab);
    QString tabName() const;
    void setTabName(const QString& name);

    const QString& input() const { return m_input; }
    // Sets the input, then reconcileInput().
    void setInput(const QString& input);
    const std::optional<QString>& followsFull() const { return m_followsFull; }
    void setFollowsFull(std::optional<QString> text);
    bool hasFollowsFull() const { return m_followsFull.has_value(); }
    QString followsFullText() const { return m_followsFull.value_or(QString()); }
    qreal inputHeight() const { return m_inputHeight; }
    void setInputHeight(qreal height);
    const MainHints& hints() const { return m_hints; }
    void setHints(MainHints hints);
    QString clipboardHint() const;
    QString quickHint() const;

    // Plain: where the current input came from.
    AskInputSource& inputSource() { return m_inputSource; }
    const AskInputSource& inputSource() const { return m_inputSource; }
    // A paste (or a middle-click or drop insert) turned `before` into `after`; the input view reports it before the
    // input itself changes.
    Q_INVOKABLE void notePaste(const QString& before, const QString& after);
    // The origin of the input as it stands: pasted while it is the text of one paste into an empty input.
    AskOrigin inputOrigin() const;

    const std::optional<PendingAsk>& pendingAsk() const { return m_pendingAsk; }
    void setPendingAsk(std::optional<PendingAsk> ask);
    bool hasPendingAsk() const { return m_pendingAsk.has_value(); }
    bool signedOut() const { return m_signedOut; }
    void setSignedOut(bool signedOut);
    SidebarFeedScroll* feedScroll() const { return m_feedScroll; }
    // The bubble tab a collapse returns to: true the grammar tab, false the translation tab, none no return.
    const std::optional<bool>& returnTo() const { return m_returnTo; }
    void setReturnTo(std::optional<bool> grammar);
    QString returnToName() const;
    SidebarExplainPage* explainPage() const { return m_explainPage; }
    int focusRequest() const { return m_focusRequest; }
    // Asks the sidebar content to focus its input.
    Q_INVOKABLE void requestFocus();
    // Plain, held weakly: the live text view of the Ask input.
    QQuickItem* inputView() const { return m_inputView; }
    void setInputView(QQuickItem* view);

    // Forgets a recorded paste and clears followsFull once the input differs from them.
    void reconcileInput();

Q_SIGNALS:
    void tabChanged();
    void inputChanged();
    void followsFullChanged();
    void inputHeightChanged();
    void hintsChanged();
    void pendingAskChanged();
    void signedOutChanged();
    void returnToChanged();
    void focusRequestChanged();
    void inputViewChanged();

private:
    MainTab m_tab = MainTab::ask;
    QString m_input;
    std::optional<QString> m_followsFull;
    qreal m_inputHeight = initialInputHeight;
    MainHints m_hints;
    AskInputSource m_inputSource;
    std::optional<PendingAsk> m_pendingAsk;
    bool m_signedOut = false;
    std::optional<bool> m_returnTo;
    int m_focusRequest = 0;
    QPointer<QQuickItem> m_inputView;
    SidebarFeedScroll* m_feedScroll;
    SidebarExplainPage* m_explainPage;
};

} // namespace vantrop
