// The two small vocabularies of a capture window: what the bubble shows and which tab of its working area is open.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

namespace Bubble {
Q_NAMESPACE
QML_ELEMENT

// In this order: waiting for typed text, a translation in flight, an answer shown, the translation failed, the user
// must sign in, a message without text to work on.
enum class State { Input, Translating, Translated, Failed, NeedLogin, Notice };
Q_ENUM_NS(State)

enum class Tab { Translate, Grammar };
Q_ENUM_NS(Tab)
} // namespace Bubble

using BubbleState = Bubble::State;
using BubbleTab = Bubble::Tab;

} // namespace vantrop
