# The zip the Windows program travels in (`cpack` in the build folder;
# tools/windows makes it), with SDL's licence. The program's own Windows settings,
# and SDL2.dll beside it, are in app/CMakeLists.txt. Included from the top
# CMakeLists.txt on Windows, before cmake/packaging.cmake.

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
