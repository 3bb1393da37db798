# Builds the web page with the web preset (configuring it the first time), so
# that the native build of lmv-web and the Windows build of the maker find the
# page they carry.
#   cmake -DSOURCE=<repository> -P BuildWebPage.cmake
if(NOT EXISTS ${SOURCE}/build/web/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset web WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot configure the web preset; scripts/setup.sh installs emscripten")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset web --target lmv_web_page
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "building the web page (cmake --build --preset web) failed")
endif()
