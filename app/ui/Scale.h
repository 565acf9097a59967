// The kit's scale: the three numbers every size of the views is written in, a spacing unit, a corner radius and the
// body text's size, in logical pixels. The QML metrics read it through the `Scale` singleton (Metrics.qml's unit,
// radius and fontSize), the C++ ones include this header; changing one number here moves both.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

namespace scale {

inline constexpr int unit = 4;
inline constexpr int radius = 6;
inline constexpr int fontSize = 13;

} // namespace scale

// The scale as a QML singleton (`Ui.Scale.unit`, ...); read by Metrics.qml, which the views read.
class ScaleObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Scale)
    QML_SINGLETON
    Q_PROPERTY(int unit READ unit CONSTANT FINAL)
    Q_PROPERTY(int radius READ radius CONSTANT FINAL)
    Q_PROPERTY(int fontSize READ fontSize CONSTANT FINAL)
public:
    using QObject::QObject;

    int unit() const { return scale::unit; }
    int radius() const { return scale::radius; }
    int fontSize() const { return scale::fontSize; }
};

} // namespace vantrop
