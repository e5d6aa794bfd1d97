# SPDX-License-Identifier: MIT
# A Linux build for another processor, with the tests on. The project's ARM toolchain
# files (cmake/aarch64-linux-gnu.cmake, cmake/arm-linux-gnueabihf.cmake) name a Debian
# cross toolchain: GoogleTest is then built for the target from Debian's sources. Any
# other cross build (a distribution's, with the compiler and CMAKE_SYSTEM_NAME alone)
# finds GoogleTest for the target as any package is found. Either way the end-to-end tests
# start the program through the caller's emulator, CMAKE_CROSSCOMPILING_EMULATOR.

if(DEFINED BRINDLEX_CROSS_TRIPLE)
  set(BRINDLEX_CROSS_GTEST ${CMAKE_BINARY_DIR}/googletest)
  if(NOT EXISTS ${BRINDLEX_CROSS_GTEST}/lib/cmake/GTest/GTestConfig.cmake)
    message(STATUS "Building GoogleTest for ${BRINDLEX_CROSS_TRIPLE} in ${BRINDLEX_CROSS_GTEST}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-googletest.sh
                            ${CMAKE_TOOLCHAIN_FILE} ${BRINDLEX_CROSS_GTEST}
                            "-DCMAKE_CXX_FLAGS=${BRINDLEX_OFFSET_FLAGS}"
                    RESULT_VARIABLE gtest_result)
    if(NOT gtest_result EQUAL 0)
      message(FATAL_ERROR "GoogleTest for ${BRINDLEX_CROSS_TRIPLE} could not be built")
    endif()
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${BRINDLEX_CROSS_GTEST})
endif()

# A test process cannot execute the target's program itself (that would take the host's
# binfmt_misc): the tests start the emulator with the program (BRINDLEX_EMULATOR, words
# apart by spaces), and a script that runs the cron example finds on PATH this script
# named brindlex, which becomes the emulator running the program in its own process.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _emulator_name)
  find_program(BRINDLEX_CROSS_EMULATOR_PATH ${_emulator_name} REQUIRED)
  set(_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(REMOVE_AT _emulator 0)
  list(PREPEND _emulator ${BRINDLEX_CROSS_EMULATOR_PATH})
  list(JOIN _emulator " " BRINDLEX_EMULATOR)
  set(BRINDLEX_EMULATED_FOLDER ${CMAKE_BINARY_DIR}/emulated)
  file(GENERATE OUTPUT ${BRINDLEX_EMULATED_FOLDER}/brindlex
       CONTENT "#!/bin/sh\nexec ${BRINDLEX_EMULATOR} $<TARGET_FILE:brindlex> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endif()
