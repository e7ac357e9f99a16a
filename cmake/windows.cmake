# The Windows program: a window and no console, SDL2.dll beside it, and the zip it
# travels in (`cpack` in the build folder; tools/windows makes it). Included from
# the top CMakeLists.txt on Windows, before cmake/packaging.cmake.

# main.cpp defines main() and never includes SDL_main.h, so nothing renames it and
# SDL2main is not linked; MinGW's start-up for a windowed program calls main()
# itself. SDL_MAIN_HANDLED keeps it so should main.cpp ever include SDL.h.
set_target_properties(driftwell PROPERTIES WIN32_EXECUTABLE ON)
target_compile_definitions(driftwell PRIVATE SDL_MAIN_HANDLED)

find_package(SDL2 CONFIG REQUIRED)  # its targets are seen only where it was found

# SDL2.dll beside the program in the build folder too, so it runs from there.
add_custom_target(driftwell_sdl2dll ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE_DIR:driftwell>)
add_dependencies(driftwell_sdl2dll driftwell)
install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION .)

# SDL's licence travels with its DLL (the font's goes with the program, in app/).
find_file(DRIFTWELL_SDL2_LICENSE LICENSE.txt REQUIRED NO_DEFAULT_PATH
          PATHS ${SDL2_DIR}/../../../share/licenses/SDL2)
install(FILES ${DRIFTWELL_SDL2_LICENSE} DESTINATION . RENAME SDL2.LICENSE.txt)

# The zip; cmake/packaging.cmake includes CPack once for every platform.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME driftwell)
# The zip's name, also its top folder; the tests unpack it (include(CPack) leaves
# CPACK_PACKAGE_FILE_NAME naming the source package).
set(DRIFTWELL_ZIP_NAME driftwell-windows)
set(CPACK_PACKAGE_FILE_NAME ${DRIFTWELL_ZIP_NAME})
set(CPACK_STRIP_FILES ON)
