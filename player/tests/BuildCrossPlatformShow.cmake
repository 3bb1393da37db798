# Writes the slideshow of player_cross_platform_test with the native preset's
# lmv-build (OpenSSL), for the Windows player (CNG) to open:
#
#   cmake -DTOOL=<lmv-build> -DPLAYER=<LumiverPlayer.exe> -DDATA=<folder> -DOUT=<show.exe> -P BuildCrossPlatformShow.cmake
if(NOT EXISTS "${TOOL}")
  message(FATAL_ERROR "There is no native lmv-build at ${TOOL}: build it first "
                      "(cmake --preset native && cmake --build --preset native --target lmv-build), "
                      "or point LMV_NATIVE_BUILD_DIR at a native build folder that has it.")
endif()
file(REMOVE "${OUT}")
execute_process(
  COMMAND "${TOOL}" --player "${PLAYER}" --out "${OUT}" --password "Пароль x" --step 10
          --music "${DATA}/cross-tone.wav" "${DATA}/cross-first.png" "${DATA}/cross-second.png"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lmv-build ended with ${status}")
endif()
