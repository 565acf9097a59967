// Whether a text is written in Latin letters, non-Latin letters or both.
#pragma once

#include <QStringView>

namespace vantrop {

// 0: no alphabetic scalar above U+024F (Latin letters only, or no letters at all); 1: alphabetic scalars on both
// sides of U+024F/U+0250; 2: non-Latin letters only. Scans the whole text. Pure; any thread.
int textScriptMix(QStringView text);

} // namespace vantrop
