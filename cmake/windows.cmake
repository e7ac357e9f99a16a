# Driftwell for Windows: driftwell.exe's resources (its icon, version details and
# manifest, from windows/) and the packages it travels in, made by `cpack` in the
# build folder (tools/windows does): the zip, its portable form, and the installer.
# The program's other Windows settings, and SDL2.dll beside it, are in
# app/CMakeLists.txt. Included from cmake/packaging.cmake, before CPack.

# mkicon runs here, on the build machine, so it is built for that: by this project
# configured once more, with the build machine's own compiler, into host/ (tests
# and benchmarks left out, nothing but mkicon built).
include(ExternalProject)
set(host ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(hostmkicon
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DDRIFTWELL_TESTS=OFF -DDRIFTWELL_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target mkicon
  BUILD_ALWAYS ON  # its own build knows when the design changed
  BUILD_BYPRODUCTS ${host}/mkicon
  INSTALL_COMMAND "")

set(ico ${CMAKE_BINARY_DIR}/driftwell.ico)
add_custom_command(OUTPUT ${ico}
  COMMAND ${host}/mkicon ${ico}
  DEPENDS hostmkicon ${host}/mkicon
  COMMENT "Drawing driftwell.ico from the icon's design")
# A target of its own, for the program (in app/) to wait for: a rule's output
# is known only in the folder that makes it.
add_custom_target(driftwellico DEPENDS ${ico})
add_dependencies(driftwell driftwellico)

set(manifest ${CMAKE_BINARY_DIR}/driftwell.manifest)
configure_file(${PROJECT_SOURCE_DIR}/windows/driftwell.manifest.in ${manifest} @ONLY)
set(rc ${CMAKE_BINARY_DIR}/driftwell.rc)
configure_file(${PROJECT_SOURCE_DIR}/windows/driftwell.rc.in ${rc} @ONLY)
target_sources(driftwell PRIVATE ${rc})
set_source_files_properties(${rc} TARGET_DIRECTORY driftwell
                            PROPERTIES OBJECT_DEPENDS "${ico};${manifest}")

# SDL's licence travels with its DLL (the font's goes with the program, in app/).
find_file(DRIFTWELL_SDL2_LICENSE LICENSE.txt REQUIRED NO_DEFAULT_PATH
          PATHS ${SDL2_DIR}/../../../share/licenses/SDL2)
install(FILES ${DRIFTWELL_SDL2_LICENSE} DESTINATION . RENAME SDL2.LICENSE.txt)

# `cpack` makes both; cmake/packaging.cmake sets what every package shares.
set(CPACK_GENERATOR ZIP NSIS)
# Their names, each with a file of its own. The zip's is also its top folder; the
# tests unpack it (include(CPack) leaves CPACK_PACKAGE_FILE_NAME naming the source
# package). CPack reads the installer's name from the file below as it makes it.
set(DRIFTWELL_ZIP_NAME driftwell-windows)
set(DRIFTWELL_INSTALLER_NAME driftwell-windows-setup)
set(CPACK_PACKAGE_FILE_NAME ${DRIFTWELL_ZIP_NAME})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack-names.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "@DRIFTWELL_INSTALLER_NAME@")
endif()
]])

# The installer: windows/NSIS.template.in, run through makensis (Debian's nsis).
# One name, with no version in it, for the folder, the Start-menu shortcut and
# the entry in Settings > Apps, so that a later version takes their place.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/windows)
set(CPACK_NSIS_PACKAGE_NAME Driftwell)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Driftwell)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Driftwell)
set(CPACK_NSIS_MUI_ICON ${ico})
set(CPACK_NSIS_MUI_UNIICON ${ico})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")  # the smallest download
