// The text-recognition module (libvantrop-ocr.so) is opened with the first recogniser made.
#pragma once

namespace vantrop::platform {

// Starts opening the module on a thread of its own, so that the recogniser made soon after (a screenshot's, once
// its screens are captured) does not wait for it on the caller's thread. Any thread; once per process.
void prepareTesseract();

} // namespace vantrop::platform
