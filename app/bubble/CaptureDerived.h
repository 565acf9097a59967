// The values a capture window's views derive from its model: which actions show, whether saving is open and why not,
// the note of a clipped translation.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class CaptureViewModel;

// Owned by its capture window's model, which announces derivedChanged whenever one of the inputs changes (and when
// the interface language does); main thread only.
class CaptureDerived : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(bool isNativeInput READ isNativeInput NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsSourceActions READ showsSourceActions NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsResultActions READ showsResultActions NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString saveTip READ saveTip NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool canCopyEnglish READ canCopyEnglish NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool quickSaveEnabled READ quickSaveEnabled NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString quickSaveTip READ quickSaveTip NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsTruncated READ showsTruncated NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString truncatedNote READ truncatedNote NOTIFY derivedChanged FINAL)
public:
    // `model` is the parent and outlives this object.
    explicit CaptureDerived(const CaptureViewModel& model, QObject* parent = nullptr);

    bool isNativeInput() const;
    bool showsSourceActions() const;
    bool showsResultActions() const;
    bool canSave() const;
    bool saveEnabled() const;
    QString saveTip() const;
    bool canCopyEnglish() const;
    bool quickSaveEnabled() const;
    QString quickSaveTip() const;
    bool showsTruncated() const;
    // "bubble.truncated" with the clipped length; empty without a clip.
    QString truncatedNote() const;

Q_SIGNALS:
    void derivedChanged();

private:
    const CaptureViewModel& m_model;
};

} // namespace vantrop
