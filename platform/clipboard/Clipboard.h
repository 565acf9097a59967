// The desktop clipboard (the CLIPBOARD selection) and the PRIMARY selection, with a change counter.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vantrop::platform {

// Every format of the clipboard's content, in the order the owner offered them. No formats: an empty clipboard.
struct ClipboardSnapshot {
    QList<std::pair<QString, QByteArray>> formats;

    bool operator==(const ClipboardSnapshot&) const = default;
};

// Main thread only. Contents are read lazily, one format at a time, so that a caller that checks the formats first
// never fetches content it must not see.
class Clipboard {
public:
    // What the clipboard capture reads of a text at most (it keeps fewer units after cleaning).
    static constexpr qsizetype maxTextUnits = 40000;
    static constexpr qsizetype maxSnapshotFormatBytes = 16 * 1024 * 1024;

    virtual ~Clipboard() = default;
    // Rises by one with every new owner of the clipboard, ours included; our own writes count when they are made.
    virtual qint64 changeCount() = 0;
    // The formats (MIME types) offered now.
    virtual QStringList types() = 0;
    // The bytes of one format; std::nullopt when it is not offered.
    virtual std::optional<QByteArray> data(const QString& type) = 0;
    // The plain text, at most its first maxTextUnits units and never half of a surrogate pair at the end (the
    // transfer stops there); std::nullopt when there is none.
    virtual std::optional<QString> text() = 0;
    // Every format of the content, except other clients' non-text formats over maxSnapshotFormatBytes, which are
    // left out (and logged by name). Callers check the concealment markers (ClipboardCapture::isConcealedOrTransient)
    // on types() first: such content is never copied out.
    virtual ClipboardSnapshot snapshot() = 0;
    // Takes the clipboard with the snapshot's formats (an empty snapshot clears it).
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
    // Takes the clipboard with a plain text.
    virtual void setText(const QString& text) = 0;
    // The plain text of the PRIMARY selection (what is selected now, where X selection terminals keep their copy);
    // std::nullopt when there is none.
    virtual std::optional<QString> selectionText() = 0;
    // Takes the PRIMARY selection with a plain text (what Shift+Insert pastes in an X selection terminal). Reads of
    // it count as content requests of our latest write.
    virtual void setSelectionText(const QString& text) = 0;
    // Gives up the PRIMARY selection: nothing is selected afterwards.
    virtual void clearSelection() = 0;
    // How many times another client asked for the content of our latest write (format lists not counted); 0 after
    // every write and once another client owns the clipboard. Given a window, only the requests of the client that
    // window belongs to (the same X resource-id base): a clipboard manager reads every new clipboard at once.
    virtual int contentRequestsSinceWrite(quint32 clientWindow = 0) = 0;
    // Called whenever another client takes the clipboard (the count rose), from the event loop; false when changes
    // cannot be followed and callers must poll changeCount().
    virtual bool setChangeHandler(std::function<void()> handler) = 0;
};

} // namespace vantrop::platform
