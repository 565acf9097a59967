# The auto pop-up (included by CMakeLists.txt): its rules over fakes (unit), its card window on the X server
# (desktop) and its card drawn light and dark (snapshots).
vantrop_add_tests(LABEL unit SOURCES AutoPopControllerTest.cpp)
