// Where the ask feed of a sidebar stands: following its end, a new result below the view, the scroll requests and
// the one target to scroll into view.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// Main thread only; owned by the sidebar state. Every property has its NOTIFY signal.
class SidebarFeedScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the sidebar state")
    Q_PROPERTY(bool stick READ stick WRITE setStick NOTIFY stickChanged FINAL)
    Q_PROPERTY(bool newResult READ newResult WRITE setNewResult NOTIFY newResultChanged FINAL)
    Q_PROPERTY(int scrollRequest READ scrollRequest NOTIFY scrollRequestChanged FINAL)
    // An entry id or an anchor to scroll into view once; empty when none.
    Q_PROPERTY(QString scrollTarget READ scrollTargetText WRITE setScrollTargetText NOTIFY scrollTargetChanged FINAL)
public:
    explicit SidebarFeedScroll(QObject* parent);

    bool stick() const { return m_stick; }
    void setStick(bool stick);
    bool newResult() const { return m_newResult; }
    void setNewResult(bool newResult);
    int scrollRequest() const { return m_scrollRequest; }
    // Scrolls the feed to its end.
    Q_INVOKABLE void requestScroll();
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    void setScrollTarget(std::optional<QString> target);
    QString scrollTargetText() const { return m_scrollTarget.value_or(QString()); }
    // An empty text resets the target.
    void setScrollTargetText(const QString& target);

Q_SIGNALS:
    void stickChanged();
    void newResultChanged();
    void scrollRequestChanged();
    void scrollTargetChanged();

private:
    bool m_stick = true;
    bool m_newResult = false;
    int m_scrollRequest = 0;
    std::optional<QString> m_scrollTarget;
};

} // namespace vantrop
