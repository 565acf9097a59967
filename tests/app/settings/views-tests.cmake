# The settings form's views: the wrapping layout's arrangement (unit); every section and the deletion box over the
# real model and a scripted host, rendered offscreen to contact sheets, their rules, controls and keyboard paths
# (snapshots).
vantrop_add_tests(LABEL unit SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FlowLayoutTest.cpp
)
target_link_libraries(vantrop_unit_tests PRIVATE VantropApp)

vantrop_add_tests(LABEL snapshots SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SettingsViewsTest.cpp
)
target_link_libraries(vantrop_snapshots_tests PRIVATE VantropApp Qt6::Test)
target_compile_definitions(vantrop_snapshots_tests PRIVATE VANTROP_SNAPSHOT_DIR="${PROJECT_BINARY_DIR}/snapshots")
