# The settings form's views and their layout pieces, joined to the Vantrop.Settings module by its CMakeLists.txt.
set(SETTINGS_VIEW_SOURCES
    FlowLayout.cpp
    FlowLayout.h
)

set_source_files_properties(SettingsMetrics.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

set(SETTINGS_VIEW_QML
    AccountSection.qml
    AutoPopSection.qml
    BoxField.qml
    CheckItem.qml
    ChipFlow.qml
    DangerButton.qml
    DeleteAccountBox.qml
    DimensionChip.qml
    ExplanationSection.qml
    GeneralSection.qml
    HotkeysSection.qml
    KeyRecorder.qml
    LanguageSection.qml
    MenuPicker.qml
    PermissionStatus.qml
    PermissionsSection.qml
    RecorderRow.qml
    SegmentedPicker.qml
    SettingsMetrics.qml
    SettingsRow.qml
    SettingsSection.qml
    SettingsView.qml
    StatusLine.qml
    SwitchRow.qml
    TextLink.qml
    ToggleSwitch.qml
    UsageSection.qml
)
