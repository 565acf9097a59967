// The bubble's header: where the text came from, the notice under it and the offers to take the screenshot again or
// to open the system settings.
#pragma once

#include "app/bubble/CaptureRequest.h"
#include "capture/CaptureSource.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// Owned by the capture window's model; main thread only. Every property announces a real change only; the captions
// follow a change of the interface language at once.
class CaptureHeader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY sourceChanged FINAL)
    // The source's own name ("Editor", "Screen (Editor)"), without the "From" of sourceLine.
    Q_PROPERTY(QString sourceLabel READ sourceLabelText NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged FINAL)
    Q_PROPERTY(bool canRetake READ canRetake NOTIFY canRetakeChanged FINAL)
    Q_PROPERTY(bool opensSystemSettings READ opensSystemSettings NOTIFY opensSystemSettingsChanged FINAL)
public:
    // The source, notice and offers from the request.
    explicit CaptureHeader(const CaptureRequest& request, QObject* parent = nullptr);

    // Takes the source, notice and offers of a later request, in that order.
    void apply(const CaptureRequest& request);

    const CaptureSource& source() const { return m_source; }
    void setSource(const CaptureSource& source);
    const std::optional<QString>& notice() const { return m_notice; }
    QString noticeText() const { return m_notice.value_or(QString()); }
    bool canRetake() const { return m_canRetake; }
    bool opensSystemSettings() const { return m_opensSystemSettings; }
    // "source.label" with the source's display text: the first line of the bubble's header.
    QString sourceLine() const;
    QString sourceLabelText() const;

Q_SIGNALS:
    void sourceChanged();
    void noticeChanged();
    void canRetakeChanged();
    void opensSystemSettingsChanged();

private:
    CaptureSource m_source;
    std::optional<QString> m_notice;
    bool m_canRetake = false;
    bool m_opensSystemSettings = false;
};

} // namespace vantrop
