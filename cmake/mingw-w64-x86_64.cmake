# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so that std::thread works).
# The static dependencies come from the folder that scripts/windows-deps fills; pass it as
# CMAKE_PREFIX_PATH. Programs built here run under Wine through scripts/wine-run, also for CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SARVOKE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SARVOKE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SARVOKE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SARVOKE_MINGW_TRIPLE}-windres)

# Only the dependency folder is searched: the compiler finds its own headers and libraries, and zlib's DLL
# import library in the compiler's folder must not win over the static zlib of the dependency folder.
set(CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the dependency folder's .pc files only, never the build machine's.
if(CMAKE_PREFIX_PATH)
  list(GET CMAKE_PREFIX_PATH 0 _sarvoke_deps)
  set(ENV{PKG_CONFIG_LIBDIR} "${_sarvoke_deps}/lib/pkgconfig:${_sarvoke_deps}/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Every dependency is a static library, and so is the compiler's runtime: the programs need no DLL beside
# them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
