# The auto pop-up (included by CMakeLists.txt).
