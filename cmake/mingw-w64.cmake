# Cross toolchain: 64-bit Windows through mingw-w64 (posix threads), static.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The mingw-w64 runtime, and the Windows builds of PCRE and libjpeg that
# scripts/setup installs into the repository's cache. As a root of its own,
# the cache is found by default and -DCMAKE_PREFIX_PATH=<repo>/.cache/deps/mingw
# is searched as given instead of below /usr/x86_64-w64-mingw32.
get_filename_component(_norvane_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${_norvane_repo}/.cache/deps/mingw")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# FindZLIB would otherwise pick the import library libz.dll.a, and the .exe
# would need zlib1.dll despite -static.
set(ZLIB_USE_STATIC_LIBS ON)

# Every Windows executable runs under Wine in the session the runner keeps.
# A build that must not need Wine (the dependencies built by scripts/setup)
# passes -DCMAKE_CROSSCOMPILING_EMULATOR= to switch it off.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_norvane_repo}/scripts/wine-test")
endif()
