# CMake toolchain file: x86_64 Windows with Debian's mingw-w64 (the posix threads variant, which
# std::thread and std::mutex need). The cross-built libraries live in TOVIK_WIN_PREFIX (made by
# scripts/windows/build-deps.sh); pkg-config looks there only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOVIK_WIN_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVIK_WIN_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIK_WIN_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIK_WIN_HOST}-windres)
if(NOT DEFINED TOVIK_WIN_PREFIX)
  if(DEFINED ENV{TOVIK_WIN_PREFIX})
    set(TOVIK_WIN_PREFIX $ENV{TOVIK_WIN_PREFIX})
  else()
    message(FATAL_ERROR "Set TOVIK_WIN_PREFIX to the prefix scripts/windows/build-deps.sh printed")
  endif()
endif()
# Passed on to try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVIK_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_WIN_HOST} ${TOVIK_WIN_PREFIX})
set(CMAKE_PREFIX_PATH ${TOVIK_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${TOVIK_WIN_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Programs built here run through Wine (try_run, and tests that use the emulator).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
