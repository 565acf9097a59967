// The small HTML page the loopback receiver answers the browser's return with.
#pragma once

#include <QString>

namespace vantrop {

struct LoopbackPage {
    QString title;
    QString text;

    bool operator==(const LoopbackPage&) const = default;

    // The whole document, its lang attribute the current interface language; title and text HTML-escaped.
    QString html() const;
};

} // namespace vantrop
