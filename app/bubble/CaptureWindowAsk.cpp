// The capture window's ask wiring: questions from the sidebar become entries of the feed. A first form that only
// keeps the sidebar's gestures linked; the entries themselves come with the ask runner.
#include "app/bubble/CaptureWindowController.h"

namespace vantrop {

void CaptureWindowController::sendAsk() {}

void CaptureWindowController::clearFeed() {}

void CaptureWindowController::undoClearFeed() {}

} // namespace vantrop
