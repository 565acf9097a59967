// What one capture path captured, handed to the capture window that shows it.
#pragma once

#include "app/bubble/BubbleState.h"
#include "capture/CaptureSource.h"
#include "platform/x11/DesktopWindows.h"

#include <QString>

#include <optional>

namespace vantrop {

// A value record; every capture path builds one with all ten fields.
struct CaptureRequest {
    BubbleState start = BubbleState::Input; // Translating with text, Input for an empty bubble, Notice for a message
    QString text;                           // the captured text; empty for Input and Notice
    CaptureSource source;
    std::optional<QString> notice;    // the localised message of a Notice request
    std::optional<QString> context;   // text around the capture, when the capture path has any
    bool canRetake = false;           // the notice offers to take the screenshot again
    bool opensSystemSettings = false; // the notice offers the system settings (a permission was refused)
    bool grammar = false;             // open on the grammar tab and check the text instead of translating it
    bool quick = false;               // a quick-translate bubble
    std::optional<platform::RunningApplication> target; // the application the text came from

    bool operator==(const CaptureRequest&) const = default;
};

} // namespace vantrop
