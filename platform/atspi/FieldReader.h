// The focused text field of another application, through the accessibility bus.
#pragma once

#include "platform/x11/DesktopWindows.h"

#include <QRect>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrop::platform {

// Main thread only; every bus call is bounded by callTimeout. Offsets and lengths are UTF-16 units.
class FieldReader {
public:
    static constexpr int callTimeoutMs = 250;

    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };

    // An accessible object of another application; opaque outside the backend.
    class Element {
    public:
        virtual ~Element() = default;
        // Whether both stand for the same accessible object.
        virtual bool sameAs(const Element& other) const { return this == &other; }
    };

    struct Field {
        std::shared_ptr<Element> element;
        QString text;
        std::optional<Range> selection; // the caret is a selection of length 0
    };

    enum class Kind { field, none, secure, failed };

    struct Outcome {
        Kind kind = Kind::none;
        std::optional<Field> field; // set exactly for Kind::field
    };

    virtual ~FieldReader() = default;

    // The focused text field of the application: none when no editable text has the focus, secure for a password
    // field, failed when the application does not answer on the bus.
    virtual Outcome read(const RunningApplication& app) = 0;
    // The rectangle of the character before the caret (the first character at position 0), else the field's own
    // frame; in Qt's global logical coordinates; std::nullopt when neither is known.
    virtual std::optional<QRect> caretRect(const Field& field) = 0;
    // The rectangle around the field's selected text, asked of the application now; caretRect() when nothing is
    // selected or the application gives no extents for the range.
    virtual std::optional<QRect> selectionRect(const Field& field) = 0;
    // Selects the range and checks it took, reading back up to six more times 25 ms apart; true when the field
    // reports exactly that selection.
    virtual QCoro::Task<bool> select(Range range, Field field) = 0;
    // Whether the accessibility bus says assistive technologies are on (org.a11y.Status IsEnabled).
    virtual bool isAccessibilityEnabled() = 0;
};

// The AT-SPI implementation. The first read of the session turns the bus's IsEnabled on, so that applications
// expose their widgets. info(tag, message) receives the log lines of select().
std::unique_ptr<FieldReader> makeAtspiFieldReader(std::function<void(const QString&, const QString&)> info = {});

} // namespace vantrop::platform
