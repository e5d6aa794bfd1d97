# SPDX-License-Identifier: MIT
# The Windows build (cmake/mingw-w64-x86_64.cmake): GoogleTest built for the
# target from Debian's sources, and wine as the emulator that runs the tests.

# Test programs and the discovery of their tests run under wine, in a prefix
# of this build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine)

if(BUILD_TESTING)
  set(BRINDLEX_WINDOWS_GTEST ${CMAKE_BINARY_DIR}/googletest)
  if(NOT EXISTS ${BRINDLEX_WINDOWS_GTEST}/lib/cmake/GTest/GTestConfig.cmake)
    message(STATUS "Building GoogleTest for Windows in ${BRINDLEX_WINDOWS_GTEST}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-googletest.sh
                            ${CMAKE_TOOLCHAIN_FILE} ${BRINDLEX_WINDOWS_GTEST}
                    RESULT_VARIABLE gtest_result)
    if(NOT gtest_result EQUAL 0)
      message(FATAL_ERROR "GoogleTest for Windows could not be built")
    endif()
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${BRINDLEX_WINDOWS_GTEST})
endif()
