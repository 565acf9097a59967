# The auto pop-up: its controller and the card window over the writing box's view (included by CMakeLists.txt).
set(AUTOPOP_SOURCES
    AutoPopConsent.cpp
    AutoPopConsent.h
    AutoPopController.cpp
    AutoPopController.h
    AutoPopKeys.cpp
    AutoPopKeys.h
    CardPanel.cpp
    CardPanel.h
)
set(AUTOPOP_QML
    AutoPopCard.qml
    AutoPopConsentView.qml
)
