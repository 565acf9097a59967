# Language profiles of the n-gram recogniser: the character n-gram counts shipped by Debian's python3-langdetect,
# packed at build time into one binary resource (":/platform/langid/profiles.bin").
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VANTROP_LANGID_PROFILE_DIR "/usr/lib/python3/dist-packages/langdetect/profiles" CACHE PATH
    "Folder of the language profiles of python3-langdetect")

# Recogniser code, or code=profile file where they differ (Norwegian Bokmål comes from the Norwegian profile).
set(langid_languages en es pt fr de it nl id vi tr pl sv da nb=no fi cs ro hu tl sw)

set(langid_profile_files)
foreach(spec ${langid_languages})
    string(REPLACE "=" ";" parts "${spec}")
    list(GET parts -1 profile)
    set(file "${VANTROP_LANGID_PROFILE_DIR}/${profile}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Language profile ${file} is missing (install python3-langdetect)")
    endif()
    list(APPEND langid_profile_files "${file}")
endforeach()

set(langid_dir "${CMAKE_CURRENT_BINARY_DIR}/langid")
set(langid_output "${langid_dir}/profiles.bin")
add_custom_command(
    OUTPUT "${langid_output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${langid_dir}"
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/make_profiles.py" "${langid_output}"
            "${VANTROP_LANGID_PROFILE_DIR}" ${langid_languages}
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_profiles.py" ${langid_profile_files}
    COMMENT "Packing language profiles"
    VERBATIM)

qt_add_resources(VantropPlatform langid_profiles
    PREFIX "/platform/langid"
    BASE "${langid_dir}"
    FILES "${langid_output}")

# Unicode character properties (Alphabetic) for the letter tests of the text classifier.
find_package(ICU REQUIRED COMPONENTS uc)
target_link_libraries(VantropPlatform PRIVATE ICU::uc)
