# The auto pop-up: its controller and the card window over the writing box's view (included by CMakeLists.txt).
set(AUTOPOP_SOURCES
    AutoPopConsent.cpp
    AutoPopConsent.h
    AutoPopCard.cpp
    AutoPopCard.h
    AutoPopController.cpp
    AutoPopController.h
)
set(AUTOPOP_QML
    AutoPopCard.qml
    AutoPopConsentView.qml
)
