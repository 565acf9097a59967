# CLD2 (Debian's libcld2-dev) for comparison.
find_path(CLD2_INCLUDE_DIR cld2/public/compact_lang_det.h REQUIRED)
find_library(CLD2_LIBRARY cld2 REQUIRED)
target_include_directories(${name} PRIVATE ${CLD2_INCLUDE_DIR})
target_link_libraries(${name} PRIVATE ${CLD2_LIBRARY})
