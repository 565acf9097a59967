# The auto pop-up (included by CMakeLists.txt): its rules over fakes with the card window offscreen, the card and the
# consent window drawn light and dark (snapshots), and the card window on the X server (desktop).
vantrop_add_tests(LABEL snapshots SOURCES
    AutoPopCardSnapshotTest.cpp
    AutoPopConsentViewsTest.cpp
    AutoPopControllerTest.cpp
)
vantrop_add_tests(LABEL desktop SOURCES AutoPopCardDesktopTest.cpp)
