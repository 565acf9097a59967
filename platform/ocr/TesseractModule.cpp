// The recogniser from the text-recognition module (libvantrop-ocr.so, TesseractRecognizer.cpp), opened with the
// first recogniser made: the application links neither Tesseract nor its many libraries.
#include "platform/ocr/TextRecognizer.h"

#include "platform/posix/Modules.h"

#include <QFuture>

#include <dlfcn.h>

namespace vantrop::platform {

namespace {

// Without the module nothing is recognised, as without the language file.
class NoRecognizer final : public TextRecognizer {
public:
    QFuture<Recognition> recognizeText(QImage, double, double, double) override { return unavailable(); }
    QFuture<Recognition> recognizeRegion(QImage, QRectF) override { return unavailable(); }

private:
    static QFuture<Recognition> unavailable()
    {
        return QtFuture::makeReadyFuture(Recognition{RecognitionStatus::noLanguageData, {}});
    }
};

} // namespace

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options)
{
    using Make = TextRecognizer* (*)(const TesseractOptions&);
    static const Make make = []() -> Make {
        // Global: the recogniser finds the OpenMP runtime that Tesseract brings through dlsym(RTLD_DEFAULT, ...).
        void* module = openModule("libvantrop-ocr.so", nullptr, true);
        return module ? reinterpret_cast<Make>(::dlsym(module, "vantropMakeTesseractRecognizer")) : nullptr;
    }();
    if (!make)
        return std::make_unique<NoRecognizer>();
    return std::unique_ptr<TextRecognizer>(make(options));
}

} // namespace vantrop::platform
