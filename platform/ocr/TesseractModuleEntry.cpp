// The text-recognition module's entry point: the recogniser of TesseractRecognizer.cpp, owned by the caller.
#include "platform/ocr/TextRecognizer.h"

extern "C" Q_DECL_EXPORT vantrop::platform::TextRecognizer*
vantropMakeTesseractRecognizer(const vantrop::platform::TesseractOptions& options)
{
    return vantrop::platform::makeTesseractRecognizer(options).release();
}
