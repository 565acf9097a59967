// The entries of the writing-mode chips: which modes are offered, their labels and which one shows as selected.
#pragma once

#include "core/writing/WriteMode.h"

#include <QList>
#include <QString>

namespace vantrop {

struct ModeChip {
    WriteMode mode = WriteMode::fix;
    QString labelKey; // the text's key
    bool selected = false;

    bool operator==(const ModeChip&) const = default;
};

// The five modes in order; a foreign text leaves out fix, labels natural for a text from another language and
// shows a selected fix as natural.
QList<ModeChip> modeChips(bool foreign, WriteMode selected);

} // namespace vantrop
