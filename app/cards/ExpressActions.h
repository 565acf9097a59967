// The owner's operations behind the express card's buttons.
#pragma once

#include <QString>
#include <QUuid>

#include <functional>

namespace vantrop {

// Each closure may be empty (the gesture then does nothing).
struct ExpressActions {
    std::function<void(const QString&)> speak; // a speak button, with the English text of its row
    std::function<void(const QString&)> copy;  // the best phrasing's copy button, with that phrasing
    std::function<void()> saveBest;            // the best phrasing's save button
    std::function<void(const QUuid&)> save;    // the save button of an alternative or a term, with the line's id
};

} // namespace vantrop
