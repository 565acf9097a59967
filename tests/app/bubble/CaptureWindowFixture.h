// The capture window's controller with its real panel, over a fake host: opens windows on a manual clock whose
// delayed work runs when the test advances it, with a fake click monitor unless the desktop's presses are asked for.
#pragma once

#include "app/bubble/AskCards.h"
#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/FollowupBox.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"
#include "app/bubble/TranslateTab.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClickMonitor.h"
#include "support/ManualClock.h"
#include "support/Spin.h"
#include "support/ViewChecks.h"
#include "tests/app/bubble/FakeCaptureHost.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vantrop::test {

// The grammar card's mode chips (the row holding the concise chip), none while the card is hidden.
inline QQuickItem* modeChips(QQuickItem* root)
{
    QQuickItem* chip = control(root, L::text(QStringLiteral("write.mode.concise")));
    return chip ? chip->parentItem() : nullptr;
}

class CaptureWindowFixture : public ::testing::Test {
protected:
    CaptureWindowFixture() { prepareEngine(engine); }

    void TearDown() override
    {
        for (auto& [due, context, work] : delayed) {
            (void)due;
            (void)work;
            context = nullptr;
        }
        windows.clear();
        drainEvents();
    }

    CaptureWindowController& open(const CaptureRequest& request,
                                  std::optional<QRectF> anchor = QRectF(300, 300, 120, 18))
    {
        CaptureWindowSetup setup;
        setup.engine = &engine;
        setup.clock = clock.monotonic();
        setup.schedule = [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            if (delay == std::chrono::milliseconds(0)) {
                QTimer::singleShot(0, context, std::move(work));
            } else {
                delayed.push_back({clock.now() + delay, QPointer<QObject>(context), std::move(work)});
            }
        };
        setup.makeClickMonitor = [this]() -> std::unique_ptr<platform::ClickMonitor> {
            if (realClicks) {
                return platform::makeX11ClickMonitor();
            }
            auto monitor = std::make_unique<FakeClickMonitor>();
            clicks = monitor.get();
            return monitor;
        };
        setup.fades = [this] { return fades; };
        setup.pointer = [this] { return pointer; };
        setup.prepared = prepared;
        windows.push_back(std::make_unique<CaptureWindowController>(request, host, setup));
        CaptureWindowController& window = *windows.back();
        window.setAnchor(anchor);
        window.present();
        window.startWork();
        return window;
    }

    // Moves the manual clock on and runs the delayed work that fell due, in order.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        for (auto it = delayed.begin(); it != delayed.end();) {
            if (std::get<0>(*it) <= clock.now()) {
                auto [due, context, work] = std::move(*it);
                it = delayed.erase(it);
                if (context) {
                    work();
                }
                it = delayed.begin();
            } else {
                ++it;
            }
        }
        drainEvents();
    }

    bool settle(const std::function<bool()>& done) { return runUntil(done, std::chrono::seconds(5)); }

    QQmlEngine engine;
    FakeCaptureHost host;
    ManualClock clock;
    std::vector<std::tuple<std::chrono::steady_clock::time_point, QPointer<QObject>, std::function<void()>>> delayed;
    FakeClickMonitor* clicks = nullptr;
    bool fades = false;
    bool realClicks = false; // XInput2 presses of the desktop session instead of the fake
    QPointF pointer{200, 200};
    // The windows' models and panels built ahead; none builds them with each window.
    std::function<std::optional<PreparedBubble>(const CaptureRequest&)> prepared;
    std::vector<std::unique_ptr<CaptureWindowController>> windows;
};

} // namespace vantrop::test
