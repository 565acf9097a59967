# The help window and the feedback mail: the mail link and the model with the desktop's real mailto handler (unit);
# the window rendered to contact sheets with its keys (snapshots). Included by this folder's CMakeLists.txt.
vantrop_add_tests(LABEL unit SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FeedbackMailTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpModelTest.cpp
)

vantrop_add_tests(LABEL snapshots SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HelpViewsTest.cpp
)
