// The recogniser from the text-recognition module (libvantrop-ocr.so, TesseractRecognizer.cpp), opened with the
// first recogniser made: the application links neither Tesseract nor its many libraries.
#include "platform/ocr/TesseractModule.h"
#include "platform/ocr/TextRecognizer.h"

#include "platform/posix/Modules.h"

#include <QFuture>

#include <dlfcn.h>

#include <future>
#include <mutex>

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

using Make = TextRecognizer* (*)(const TesseractOptions&);

Make loadModule()
{
    // Global: the recogniser finds the OpenMP runtime that Tesseract brings through dlsym(RTLD_DEFAULT, ...).
    void* module = openModule("libvantrop-ocr.so", nullptr, true);
    return module ? reinterpret_cast<Make>(::dlsym(module, "vantropMakeTesseractRecognizer")) : nullptr;
}

std::shared_future<Make> loaded()
{
    static std::mutex mutex;
    static std::shared_future<Make> loading;
    const std::lock_guard lock(mutex);
    if (!loading.valid())
        loading = std::async(std::launch::async, loadModule).share();
    return loading;
}

} // namespace

void prepareTesseract()
{
    loaded();
}

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options)
{
    const Make make = loaded().get();
    if (!make)
        return std::make_unique<NoRecognizer>();
    return std::unique_ptr<TextRecognizer>(make(options));
}

} // namespace vantrop::platform
