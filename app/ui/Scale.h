// The kit's scale: the three numbers every size of the views is written in, a spacing unit, a corner radius and the
// body text's size, in logical pixels. The C++ metrics include this header; the QML ones take the same three numbers
// from Metrics.qml, which the layer check holds equal to these.
#pragma once

namespace vantrop {

namespace scale {

inline constexpr int unit = 4;
inline constexpr int radius = 6;
inline constexpr int fontSize = 13;

} // namespace scale

} // namespace vantrop
