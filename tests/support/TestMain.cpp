// Test entry: one application object for the whole run, so coroutine tests have an event loop. Tests that need a
// display get a QApplication.
#ifdef VANTROP_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#ifdef VANTROP_SNAPSHOT_DIR
#include "support/SnapshotLanguage.h"
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing needs no application: CTest lists every executable, also where no display is at hand.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
#ifdef VANTROP_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
#ifdef VANTROP_SNAPSHOT_DIR
    vantrop::test::installSnapshotLanguage();
#endif
    return RUN_ALL_TESTS();
}
