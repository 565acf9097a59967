// A text recogniser that answers from a script: every call is recorded, and its answer is the next scripted
// recognition (none left: no lines). An answer can be held back until released.
//
//     test::FakeTextRecognizer ocr;
//     ocr.answers.push_back({platform::RecognitionStatus::ok, {{{{u"Hello"_s, 10, 20, 50, 14}}}}});
//     ocr.hold = true;                      // the next calls wait for release()
//     QFuture<platform::Recognition> f = ocr.recognizeText(image);
//     ocr.release();                        // f finishes with the first scripted answer
#pragma once

#include "platform/ocr/TextRecognizer.h"

#include <QPromise>

#include <deque>
#include <memory>
#include <vector>

namespace vantrop::test {

class FakeTextRecognizer final : public platform::TextRecognizer {
public:
    struct Call {
        QImage image;
        double x = 0;
        double scale = 1;
        double y = 0;
        std::optional<QRectF> region; // set for recognizeRegion
    };

    std::deque<platform::Recognition> answers;
    std::vector<Call> calls;
    bool hold = false;

    QFuture<platform::Recognition> recognizeText(QImage image, double x, double scale, double y) override
    {
        calls.push_back({std::move(image), x, scale, y, std::nullopt});
        return answer();
    }

    QFuture<platform::Recognition> recognizeRegion(QImage capture, QRectF rect) override
    {
        calls.push_back({std::move(capture), 0, 1, 0, rect});
        return answer();
    }

    // Finishes every held call, in call order.
    void release()
    {
        for (auto& [promise, recognition] : m_held) {
            promise->addResult(std::move(recognition));
            promise->finish();
        }
        m_held.clear();
    }

private:
    QFuture<platform::Recognition> answer()
    {
        platform::Recognition next;
        if (!answers.empty()) {
            next = std::move(answers.front());
            answers.pop_front();
        }
        auto promise = std::make_shared<QPromise<platform::Recognition>>();
        promise->start();
        QFuture<platform::Recognition> future = promise->future();
        if (hold) {
            m_held.emplace_back(std::move(promise), std::move(next));
        } else {
            promise->addResult(std::move(next));
            promise->finish();
        }
        return future;
    }

    std::vector<std::pair<std::shared_ptr<QPromise<platform::Recognition>>, platform::Recognition>> m_held;
};

} // namespace vantrop::test
