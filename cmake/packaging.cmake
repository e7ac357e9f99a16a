# Driftwell's packages. On Linux: its menu entry, icon and AppStream metadata, and
# the Debian package (`cpack -G DEB` in the build folder); on Windows,
# cmake/windows.cmake. The program's own install rules are in app/CMakeLists.txt.

# mkicon writes the icon files from the design the window's icon is drawn from.
# The scalable icon is written by hand when the design changes (icon_test says when):
#   cmake --build build --target mkicon && build/mkicon desktop/org.driftwell.Driftwell.svg
# The Windows icon is written at build time (cmake/windows.cmake).
add_executable(mkicon EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/desktop/mkicon.cpp)
target_link_libraries(mkicon PRIVATE images)
driftwell_warnings(mkicon)

set(DRIFTWELL_APP_ID org.driftwell.Driftwell)  # as appid in app/images/icon.h

# Every package: the Debian package, and the Windows zip and installer. The vendor
# stands in for a company: the Windows program's details and its entry in
# Settings > Apps name it too.
set(CPACK_PACKAGE_NAME driftwell)
set(CPACK_PACKAGE_VENDOR "The Driftwell developers")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
  set(desktop ${PROJECT_SOURCE_DIR}/desktop)
  install(FILES ${desktop}/${DRIFTWELL_APP_ID}.desktop DESTINATION share/applications)
  install(FILES ${desktop}/${DRIFTWELL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${desktop}/${DRIFTWELL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  install(FILES ${desktop}/copyright DESTINATION share/doc/driftwell)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_CONTACT "The Driftwell developers <maintainers@users.noreply.c-seed-fd860a1a.example>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "particle-fluid toy: pour a liquid of glowing particles")
  # The long description; dpkg shows the summary above as its first line.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "Hold the left mouse button to pour blue particles, up to a thousand;\n"
         "they fall, splash and settle into a liquid on a rippled floor. Hold the\n"
         "right button to pull them towards the pointer, V to see them as\n"
         "streaks, and Escape to quit.")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # driftwell_<version>_<arch>.deb
  # The libraries the program links, found by dpkg-shlibdeps (dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

if(WIN32)
  include(cmake/windows.cmake)
endif()

include(CPack)  # with the settings above, or the Windows packages' (cmake/windows.cmake)
