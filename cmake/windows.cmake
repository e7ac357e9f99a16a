# Driftwell for Windows: driftwell.exe's resources (its icon, version details and
# manifest, from windows/) and the zip it travels in, made by `cpack` in the build
# folder (tools/windows does). The program's other Windows settings, and SDL2.dll
# beside it, are in app/CMakeLists.txt. Included from cmake/packaging.cmake,
# before CPack.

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

# The zip; cmake/packaging.cmake sets what every package shares and includes CPack.
set(CPACK_GENERATOR ZIP)
# The zip's name, also its top folder; the tests unpack it (include(CPack) leaves
# CPACK_PACKAGE_FILE_NAME naming the source package).
set(DRIFTWELL_ZIP_NAME driftwell-windows)
set(CPACK_PACKAGE_FILE_NAME ${DRIFTWELL_ZIP_NAME})
