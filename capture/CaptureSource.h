// Where a captured text came from: the kind of capture, the application and the web page's host.
#pragma once

#include "capture/CaptureKind.h"
#include "capture/SourceLabel.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vantrop {

// Built by the producers from already cleaned values; compared exactly (case-sensitive, absent equals only absent).
struct CaptureSource {
    CaptureKind kind = CaptureKind::manual;
    std::optional<QString> app;  // display name of the front application at capture time
    std::optional<QString> host; // normalised host of the copied web page (ClipboardCapture::sourceHost)

    static const CaptureSource manual; // kind manual, no app, no host
    static const CaptureSource recent; // kind recent, no app, no host

    // screen: screen(app); manual, recent: themselves; clipboard: the host, else the app, else clipboard. A present
    // but empty text counts as present.
    SourceLabel label() const;

    bool operator==(const CaptureSource&) const = default;
};

inline const CaptureSource CaptureSource::manual{CaptureKind::manual, std::nullopt, std::nullopt};
inline const CaptureSource CaptureSource::recent{CaptureKind::recent, std::nullopt, std::nullopt};

inline SourceLabel CaptureSource::label() const
{
    switch (kind) {
    case CaptureKind::screen:
        return SourceLabel::screen(app);
    case CaptureKind::manual:
        return SourceLabel::manual();
    case CaptureKind::recent:
        return SourceLabel::recent();
    case CaptureKind::clipboard:
        break;
    }
    if (host) {
        return SourceLabel::named(*host);
    }
    if (app) {
        return SourceLabel::named(*app);
    }
    return SourceLabel::clipboard();
}

inline size_t qHash(const CaptureSource& source, size_t seed = 0)
{
    return qHashMulti(seed, source.kind, source.app.has_value(), source.app.value_or(QString()),
                      source.host.has_value(), source.host.value_or(QString()));
}

} // namespace vantrop
