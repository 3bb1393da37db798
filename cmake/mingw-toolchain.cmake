# Cross-compiling with MinGW-w64 (the -posix compilers, which have std::thread).
# LMV_TRIPLET is set by the preset-specific toolchain file that includes this one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${LMV_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LMV_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LMV_TRIPLET}-windres)

# zlib, libpng and libjpeg-turbo built by scripts/build-mingw-deps.sh.
if(DEFINED ENV{LMV_CACHE})
  set(LMV_CACHE $ENV{LMV_CACHE})
else()
  set(LMV_CACHE $ENV{HOME}/.cache/lumiver)
endif()
# The folder of the current way of building them ("recipe" in the script).
set(LMV_DEPS_PREFIX ${LMV_CACHE}/mingw-r4/${LMV_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${LMV_DEPS_PREFIX} /usr/${LMV_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under wine64 (64-bit only: this kernel cannot run 32-bit code).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
