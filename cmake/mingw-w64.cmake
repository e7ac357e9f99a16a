# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers, the POSIX
# thread model (std::thread, std::mutex and friends need it).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_FIND_ROOT_PATH=<deps prefix> ...
# Libraries and packages are looked up only in the MinGW sysroot and in the roots
# given on the command line (where SDL2 and GoogleTest for Windows are installed),
# never among the host's Linux ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

list(FIND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} mingw_root)  # this file is read more than once
if(mingw_root EQUAL -1)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry libgcc, libstdc++ and winpthread inside them, so no MinGW runtime
# DLL has to travel with them; DLLs (SDL2's) carry libgcc.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
