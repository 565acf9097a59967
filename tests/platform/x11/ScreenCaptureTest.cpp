/*
 * Checks that a capture started without X11 ends in a ScreenCaptureError, thrown through waitFor.
 */
#include "platform/x11/ScreenCapture.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

TEST(ScreenCapture, WithoutX11ItFailsWithItsOwnError)
{
    EXPECT_THROW(waitFor(captureScreens()), ScreenCaptureError);
}

} // namespace
} // namespace vantrop::platform
