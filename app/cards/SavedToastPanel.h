// The panel of the saved toast in its picker and suggestion modes: the title, the note, the error and the primary
// button.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vantrop {

// Main thread only; made and written by its saved toast model. Each text is kept as the words that build it, so
// retell() builds it again in the interface language; every setter announces a real change only.
class SavedToastPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the saved toast model")
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelTitleChanged FINAL)
    Q_PROPERTY(bool hasPanelNote READ hasPanelNote NOTIFY panelNoteChanged FINAL)
    Q_PROPERTY(QString panelNote READ panelNoteText NOTIFY panelNoteChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY primaryTitleChanged FINAL)
    Q_PROPERTY(bool showsPrimary READ showsPrimary NOTIFY showsPrimaryChanged FINAL)
public:
    // A text of the panel, built again in the interface language after each change of it; empty: none.
    using Words = std::function<QString()>;

    explicit SavedToastPanel(QObject* parent);

    const QString& panelTitle() const { return m_panelTitle; }
    const std::optional<QString>& panelNote() const { return m_panelNote; }
    bool hasPanelNote() const { return m_panelNote.has_value(); }
    QString panelNoteText() const { return m_panelNote.value_or(QString()); }
    const std::optional<QString>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    const QString& primaryTitle() const { return m_primaryTitle; }
    bool showsPrimary() const { return m_showsPrimary; }

    void setPanelTitle(Words title);
    void setPanelNote(Words note);
    void setError(Words error);
    void setPrimaryTitle(Words title);
    void setShowsPrimary(bool shows);
    // Every text again, in the interface language.
    void retell();

Q_SIGNALS:
    void panelTitleChanged();
    void panelNoteChanged();
    void errorChanged();
    void primaryTitleChanged();
    void showsPrimaryChanged();

private:
    Words m_panelTitleWords;
    QString m_panelTitle;
    Words m_panelNoteWords;
    std::optional<QString> m_panelNote;
    Words m_errorWords;
    std::optional<QString> m_error;
    Words m_primaryTitleWords;
    QString m_primaryTitle;
    bool m_showsPrimary = true;
};

} // namespace vantrop
