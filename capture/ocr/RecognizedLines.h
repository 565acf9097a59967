#pragma once

#include "capture/ocr/OcrLine.h"
#include "platform/ocr/RecognizedText.h"

namespace vantrop {

// The recogniser's words as shared words and lines, in recognition order, through the misread-I repair; a line
// without words makes no line. A recognition without language data is logged as an error and gives no lines.
OcrLines recognizedLines(const platform::Recognition& recognition);

} // namespace vantrop
