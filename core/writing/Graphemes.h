// Cutting text at user-perceived characters.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrop {

// The first `count` grapheme clusters of the text (the whole text when it has no more).
QString firstGraphemes(QStringView text, qsizetype count);

} // namespace vantrop
