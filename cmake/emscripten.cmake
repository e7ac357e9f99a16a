# Building for web browsers with Debian's emscripten (emcc over clang and lld 14,
# binaryen), as tools/web does:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_FIND_ROOT_PATH=<deps prefix> ...
# Emscripten's own toolchain file, with what this needs on top:
#  - emcc's link step runs JavaScript tools that need Debian's node modules
#    (acorn), which a node that is not Debian's does not look for in
#    /usr/share/nodejs: every link is run with NODE_PATH pointing there;
#  - programs are run under node (CTest's emulator: the tests, as the Windows
#    ones run under Wine), without node's own fetch, which emscripten 3.1's loader
#    would otherwise use to read its .wasm file, and which cannot read a file.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_JS_EXECUTABLE};--no-experimental-fetch")
endif()
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
