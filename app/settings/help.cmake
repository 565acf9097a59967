# The help window and the feedback mail, part of the settings module (included by app/settings/CMakeLists.txt).
set(HELP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FeedbackMail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FeedbackMail.h
    ${CMAKE_CURRENT_LIST_DIR}/HelpHost.h
    ${CMAKE_CURRENT_LIST_DIR}/HelpModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpModel.h
    ${CMAKE_CURRENT_LIST_DIR}/HelpWindowController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpWindowController.h
)
set(HELP_QML
    HelpView.qml
)

# The support address the help window shows and mails to.
set(VANTROP_SUPPORT_EMAIL "support@vantrop.invalid" CACHE STRING "The support mail address of the help window")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FeedbackMail.cpp PROPERTIES
    COMPILE_DEFINITIONS "VANTROP_SUPPORT_EMAIL=\"${VANTROP_SUPPORT_EMAIL}\"")
