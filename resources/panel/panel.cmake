# The explanation page: copied into the build tree's share folder (the programs of build/app, build/tests and
# build/bench find it at <their folder>/../share/vantrop/panel) and installed with the program.
# The page's texts of each interface language are in the subfolder locales.
file(GLOB vantrop_panel_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.html ${CMAKE_CURRENT_LIST_DIR}/*.js ${CMAKE_CURRENT_LIST_DIR}/*.css)
file(GLOB vantrop_panel_locales CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/locales/*.js)
set(vantrop_panel_out ${PROJECT_BINARY_DIR}/share/vantrop/panel)
set(vantrop_panel_copies)
foreach(source IN LISTS vantrop_panel_sources vantrop_panel_locales)
    file(RELATIVE_PATH name ${CMAKE_CURRENT_LIST_DIR} ${source})
    get_filename_component(folder ${vantrop_panel_out}/${name} DIRECTORY)
    add_custom_command(OUTPUT ${vantrop_panel_out}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${vantrop_panel_out}/${name}
        DEPENDS ${source}
        COMMENT "Copying the explanation page's ${name}")
    list(APPEND vantrop_panel_copies ${vantrop_panel_out}/${name})
endforeach()
add_custom_target(VantropPanelPage ALL DEPENDS ${vantrop_panel_copies})
# Whatever links the application library gets the page with it.
add_dependencies(VantropApp VantropPanelPage)
install(FILES ${vantrop_panel_sources} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrop/panel)
install(FILES ${vantrop_panel_locales} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrop/panel/locales)
