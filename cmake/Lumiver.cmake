# Build settings and helpers shared by every folder.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

set(LMV_WINDOWS ${WIN32})

# The MinGW libraries found in an earlier way of building them (another folder
# of the cache, see cmake/mingw-toolchain.cmake) are looked for again.
if(LMV_DEPS_PREFIX)
  foreach(v JPEG_INCLUDE_DIR JPEG_LIBRARY_RELEASE PNG_PNG_INCLUDE_DIR PNG_LIBRARY_RELEASE
            ZLIB_INCLUDE_DIR ZLIB_LIBRARY_RELEASE)
    if(DEFINED CACHE{${v}} AND ${v} AND NOT ${v} MATCHES "-NOTFOUND$")
      cmake_path(IS_PREFIX LMV_DEPS_PREFIX "${${v}}" NORMALIZE found_here)
      if(NOT found_here)
        unset(${v} CACHE)
      endif()
    endif()
  endforeach()
endif()

add_library(lmv_options INTERFACE)
target_compile_options(lmv_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# Includes are written from the repository root: "engine/raster/Bitmap.h".
target_include_directories(lmv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(LMV_WINDOWS)
  # Wide-character Win32 API everywhere; Windows 7 is the oldest target.
  target_compile_definitions(lmv_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Everything inside the .exe: no MinGW DLL beside it.
  target_link_options(lmv_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(EMSCRIPTEN)
  # WebAssembly's vector instructions, which the effects' loops use as the
  # native build uses SSE, and its bulk memory instructions: a block copy
  # becomes one memory.copy, which the browser runs as its own memmove,
  # instead of a loop of the C library's.
  target_compile_options(lmv_options INTERFACE -msimd128 -mbulk-memory)
endif()
if(LMV_SANITIZE)
  target_compile_options(lmv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(lmv_options INTERFACE -fsanitize=address,undefined)
endif()
if(LMV_FUZZ)
  # Every library the fuzz targets link carries libFuzzer's coverage
  # instrumentation, so that the fuzzer sees which paths of the parsers and
  # decoders an input reaches, not only those of the small target itself.
  target_compile_options(lmv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(LMV_BUILD_TESTS)
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    # GoogleTest from the sources Debian's googletest package installs.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()

# lmv_test(<name> SOURCES <files...> LIBS <targets...> [PORTABLE] [WINDOWS] [TIMEOUT <s>] [LABELS <l...>])
#
# A GoogleTest executable. By default it is built and run natively only.
# PORTABLE: also built by the MinGW preset and run under wine64.
# WINDOWS:  built and run only by the MinGW preset (tests of Win32 code).
function(lmv_test name)
  cmake_parse_arguments(T "PORTABLE;WINDOWS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT LMV_BUILD_TESTS)
    return()
  endif()
  if(LMV_WINDOWS)
    if(NOT T_PORTABLE AND NOT T_WINDOWS)
      return()
    endif()
  elseif(T_WINDOWS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main lmv_options)
  if(CMAKE_CROSSCOMPILING)
    # One wine start per executable: discovering each case would start wine again.
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "windows;${T_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "native;${T_LABELS}")
  endif()
endfunction()

# lmv_code_page_test(<test> <1251|1252> <gtest filter>)
#
# Runs the cases of a Windows test that depend on the ANSI code page once more
# under the given one (wine takes it from the locale; scripts/setup.sh makes
# both locales), so that no code page's branch goes untested. The cases fail,
# rather than skip, when wine does not give them the code page they expect.
function(lmv_code_page_test name cp filter)
  if(NOT CMAKE_CROSSCOMPILING OR NOT TARGET ${name})
    return()
  endif()
  if(cp EQUAL 1251)
    set(locale ru_RU.UTF-8)
  elseif(cp EQUAL 1252)
    set(locale en_US.UTF-8)
  else()
    message(FATAL_ERROR "lmv_code_page_test: no locale for code page ${cp}")
  endif()
  add_test(NAME ${name}_cp${cp} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
  set_tests_properties(${name}_cp${cp} PROPERTIES TIMEOUT 120 LABELS "windows"
                       ENVIRONMENT "LC_ALL=${locale};LMV_EXPECTED_ACP=${cp}")
endfunction()

# lmv_language_test(<test> <locale> <Russian|English> <gtest filter>)
#
# Runs cases of a Windows test once more under a locale (ru_RU.UTF-8,
# en_US.UTF-8, ...), from which wine takes the user's interface language and
# so the language the programs speak. The test is named <test>_ui_<ll> after
# the locale's language (common_test_ui_de); LMV_EXPECTED_LANGUAGE names the
# language the cases must see, and they fail, rather than skip, when wine
# gives them another. Further properties are appended by the caller.
function(lmv_language_test name locale language filter)
  if(NOT CMAKE_CROSSCOMPILING OR NOT TARGET ${name})
    return()
  endif()
  string(SUBSTRING ${locale} 0 2 tag)
  add_test(NAME ${name}_ui_${tag} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
  set_tests_properties(${name}_ui_${tag} PROPERTIES TIMEOUT 300 LABELS "windows"
                       ENVIRONMENT "LC_ALL=${locale};LMV_EXPECTED_LANGUAGE=${language}")
endfunction()

# lmv_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable, native builds only.
function(lmv_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LMV_BUILD_BENCH OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark lmv_options)
endfunction()

# lmv_optimize_for_size(<targets...>)
#
# Compiles the targets for size (-Os after the build type's -O2/-O3): for code
# off the hot paths of the transitions (windows, files, packages, settings),
# which every slideshow carries inside its player. Targets this build does not
# have are passed over.
function(lmv_optimize_for_size)
  foreach(t ${ARGN})
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -Os)
    endif()
  endforeach()
endfunction()
