# `cmake --install <build> --prefix <dir>` lays the program out as a desktop expects it: the program
# and the model load checker it runs from its own folder in bin/, the media module it loads on the
# first decode or encode in lib/vellis (src/CMakeLists.txt), the fetched fonts in
# share/vellis/fonts (the program finds them from bin/ without any setting), the icon in the hicolor
# theme, the desktop entry and the AppStream metainfo. Needs the artwork of cmake/Artwork.cmake.
include(GNUInstallDirs)

install(TARGETS vellis vellis-model-probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vellis_media_module LIBRARY DESTINATION ${VELLIS_INSTALL_MEDIA_MODULE_DIR})

set(VELLIS_INSTALL_FONTDIR ${CMAKE_INSTALL_DATADIR}/vellis/fonts)
# Relative, so an installed tree still finds its fonts after being moved or installed elsewhere.
file(RELATIVE_PATH vellis_fonts_from_bin /${CMAKE_INSTALL_BINDIR} /${VELLIS_INSTALL_FONTDIR})
target_compile_definitions(vellis_kit PRIVATE VELLIS_INSTALLED_FONTS_FROM_BIN="${vellis_fonts_from_bin}")
# Without fetched fonts (offline set-up) nothing is installed here and the program uses the
# system's serif and sans faces, as it does in the build folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/third_party/fonts/ DESTINATION ${VELLIS_INSTALL_FONTDIR}
        OPTIONAL FILES_MATCHING PATTERN "*.woff" PATTERN "LICENSE-*")

foreach(size png IN ZIP_LISTS VELLIS_ICON_SIZES VELLIS_ICON_FILES)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELLIS_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/vellis_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VELLIS_APP_ID}.svg)

install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/${VELLIS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/${VELLIS_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${VELLIS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${VELLIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(VELLIS_BUILD_TESTS)
  # Installs into a temporary prefix, validates the desktop entry and the metainfo, starts the
  # installed program on a virtual display and runs its installation check (tests/install).
  add_test(NAME install.desktop_tree
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${VELLIS_APP_ID} ${VELLIS_INSTALL_MEDIA_MODULE_DIR})
  set_tests_properties(install.desktop_tree PROPERTIES SKIP_RETURN_CODE 77)
endif()
