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
  # native build uses SSE, and its bulk memory instructions: memcpy becomes
  # one memory.copy instead of a loop of the C library's, or a call out to
  # JavaScript for 512 bytes and more. The pixel copies have loops of their
  # own (engine/raster/PixelCopy.h): Chromium runs memory.copy of a kilobyte
  # and more several times slower than vector loads and stores.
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

# The tests' own code is compiled for a quick build: optimised less and
# without debug information where the programs are optimised (the code under
# test comes from the libraries, compiled as the programs are). Half of the
# test command's time went into compiling tests.
set(lmv_test_code_options "$<$<CONFIG:RelWithDebInfo,Release>:-O1;-g0>")

if(LMV_BUILD_TESTS)
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    # GoogleTest from the sources Debian's googletest package installs.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    if(EMSCRIPTEN)
      # The module runs its tests on one thread.
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(EMSCRIPTEN)
      # emscripten catches no exception unless asked to: the tests' checks
      # of what is thrown need it (the engine's own code is built as ever).
      target_compile_options(gtest PUBLIC -fexceptions)
      target_link_options(gtest PUBLIC -fexceptions)
    endif()
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    # Built like the tests' own code: at -O2 its one source took a minute of
    # the MinGW build.
    target_compile_options(gtest PRIVATE ${lmv_test_code_options})
    target_compile_options(gtest_main PRIVATE ${lmv_test_code_options})
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()


# The tests' sources spend a good part of their compile time reading
# GoogleTest and the standard library's headers: GCC reads them once, as a
# precompiled header that every test executable shares. Not when a compiler
# launcher (ccache) is set: ccache does not cache a compile that uses one, and
# caches the whole compile anyway. A test whose flags do not match it reads
# the headers as ever.
if(LMV_BUILD_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_COMPILER_LAUNCHER
   AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  add_library(lmv_test_headers STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/TestHeaders.cpp)
  target_link_libraries(lmv_test_headers PRIVATE GTest::gtest_main lmv_options)
  target_compile_options(lmv_test_headers PRIVATE ${lmv_test_code_options})
  target_precompile_headers(lmv_test_headers PRIVATE
    <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <span> <sstream> <string> <string_view> <vector>)
endif()
function(lmv_test_code name)
  target_compile_options(${name} PRIVATE ${lmv_test_code_options})
  if(TARGET lmv_test_headers)
    target_precompile_headers(${name} REUSE_FROM lmv_test_headers)
  endif()
endfunction()

# lmv_add_whole_test(<name> <labels> <timeout> <sources> <command...>)
#
# A test executable run as one process (under wine or node, which would start
# again for each case listed). The effect families' member-by-member
# comparisons take minutes there: like those under the sanitizers they are a
# long check of their own, <name>.EveryMemberIs labelled long (ctest --preset
# web-long, win64-long, native-asan-long); natively they run with the rest.
function(lmv_add_whole_test name labels timeout sources)
  add_test(NAME ${name} COMMAND ${ARGN} --gtest_color=no --gtest_filter=-*.EveryMemberIs*)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    file(READ ${source} text)
    if(text MATCHES "EveryMemberIs")
      add_test(NAME ${name}.EveryMemberIs COMMAND ${ARGN} --gtest_color=no --gtest_filter=*.EveryMemberIs*)
      list(GET labels 0 kind)
      set_tests_properties(${name}.EveryMemberIs PROPERTIES TIMEOUT 1200 LABELS "${kind};long")
      break()
    endif()
  endforeach()
endfunction()

# lmv_test(<name> SOURCES <files...> LIBS <targets...> [PORTABLE] [WINDOWS] [WEB] [TIMEOUT <s>] [LABELS <l...>])
#
# A GoogleTest executable. By default it is built and run natively only.
# PORTABLE: also built by the MinGW preset and run under wine64.
# WINDOWS:  built and run only by the MinGW preset (tests of Win32 code).
# WEB:      also built by the web preset as WebAssembly and run by node, so
#           that the kernels the web build has of its own are checked too.
function(lmv_test name)
  cmake_parse_arguments(T "PORTABLE;WINDOWS;WEB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT LMV_BUILD_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(EMSCRIPTEN)
    if(NOT T_WEB)
      return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main lmv_options)
    lmv_test_code(${name})
    # The link's own optimisation (wasm-opt over the whole module) took most
    # of the web build's time; the code under test comes optimised from the
    # libraries' objects, as the page's module has it.
    target_link_options(${name} PRIVATE -O1)
    # One file for node (3.1.6's loader cannot read a .wasm beside it under
    # node 20); EXIT_RUNTIME passes main's result on as the exit code.
    target_link_options(${name} PRIVATE -sSINGLE_FILE=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    find_program(LMV_NODE node REQUIRED)
    lmv_add_whole_test(${name} "web;${T_LABELS}" ${T_TIMEOUT} "${T_SOURCES}" ${LMV_NODE} $<TARGET_FILE:${name}>)
    return()
  endif()
  if(LMV_WINDOWS)
    if(NOT T_PORTABLE AND NOT T_WINDOWS)
      return()
    endif()
  elseif(T_WINDOWS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main lmv_options)
  lmv_test_code(${name})
  if(CMAKE_CROSSCOMPILING)
    # One wine start per executable: discovering each case would start wine again.
    lmv_add_whole_test(${name} "windows;${T_LABELS}" ${T_TIMEOUT} "${T_SOURCES}" ${name})
  elseif(LMV_SANITIZE)
    # One process per executable as well: a process under the sanitizers takes
    # a tenth of a second to start, longer than most cases take to run.
    if(T_TIMEOUT LESS 600)
      set(T_TIMEOUT 600)
    endif()
    lmv_add_whole_test(${name} "native;${T_LABELS}" ${T_TIMEOUT} "${T_SOURCES}" $<TARGET_FILE:${name}>)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "native;${T_LABELS}")
  endif()
endfunction()

# lmv_capture_sound(<test>)
#
# The test's sound goes to ALSA's file plug-in, which writes it to a WAV
# file of the test's in the build folder (the environment's
# LMV_SOUND_CAPTURE, read back by testsupport/SoundCapture.h) and hands it on
# to the null device. Appends to the test's environment.
function(lmv_capture_sound test)
  if(NOT TEST ${test})
    return()
  endif()
  set(conf ${CMAKE_CURRENT_BINARY_DIR}/${test}-asound.conf)
  set(sound ${CMAKE_CURRENT_BINARY_DIR}/${test}-sound.wav)
  file(WRITE ${conf} "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"${sound}\"\n  format \"wav\"\n}\nctl.!default { type hw card 0 }\n")
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ALSA_CONFIG_PATH=${conf}" "LMV_SOUND_CAPTURE=${sound}")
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

# lmv_pin_language(<test> <locale> <Russian|English>)
#
# Runs a whole Windows test under a locale of its choosing rather than the
# machine's, so that one run covers that language whatever the machine's
# locale; lmv_language_test then adds the other language's run.
function(lmv_pin_language name locale language)
  if(NOT CMAKE_CROSSCOMPILING OR NOT TEST ${name})
    return()
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "LC_ALL=${locale};LMV_EXPECTED_LANGUAGE=${language}")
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
  set_tests_properties(${name}_ui_${tag} PROPERTIES TIMEOUT 300 LABELS "windows")
  lmv_pin_language(${name}_ui_${tag} ${locale} ${language})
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
