# SPDX-License-Identifier: MIT
# The Windows zip: `cpack` in the windows build gives brindlex-<version>-windows-x86_64.zip
# with brindlex.exe, the example board, the Windows manual as plain text (brindlex.txt,
# rendered from the manual page source that the Linux manual comes from), the Windows
# README (README.txt, from docs/README-windows.txt), the licence (LICENSE.txt) and the
# board-event script for Windows (examples/windows/brindlex-event.cmd).

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=* log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${_commit_time})
    endif()
  endif()
endif()
string(TIMESTAMP BRINDLEX_RELEASE_DATE "%Y-%m-%d" UTC)

set(_staging ${PROJECT_BINARY_DIR}/windows-package)
# The manual (the source's shared text and its Windows sections) and the README, made
# when the build is configured (their sources are configure inputs), so that the package
# needs no build step of its own.
include(${PROJECT_SOURCE_DIR}/cmake/manual.cmake)
brindlex_windows_texts(${PROJECT_SOURCE_DIR} ${_staging})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/docs/brindlex.1.in ${PROJECT_SOURCE_DIR}/docs/README-windows.txt)

# The program is linked without symbols in optimised builds: stripping it afterwards would
# write the time of the strip into its header.
target_link_options(brindlex PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-s>)
install(TARGETS brindlex RUNTIME DESTINATION .)
# The licence as LICENSE.txt, with the CR LF line ends of the zip's other texts.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _licence)
string(REPLACE "\n" "\r\n" _licence "${_licence}")
file(WRITE ${_staging}/LICENSE.txt "${_licence}")
install(FILES ${_staging}/brindlex.txt ${_staging}/README.txt ${_staging}/LICENSE.txt
              ${PROJECT_SOURCE_DIR}/examples/windows/brindlex-event.cmd
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/board/brindlex.dat
              ${PROJECT_SOURCE_DIR}/examples/board/callers.log
        DESTINATION board)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME brindlex)
set(CPACK_PACKAGE_FILE_NAME brindlex-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Two builds of one commit give the same zip: its members are dated SOURCE_DATE_EPOCH (the
# caller's, else the commit's), in one order, with the same permissions whatever the umask,
# without the owners and access times that CPack's archiver adds. The zip is made again
# from CPack's staging folder with zip -X.
find_program(BRINDLEX_ZIP zip REQUIRED)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP _epoch "%s" UTC)
endif()
set(_rezip ${_staging}/rezip.cmake)
file(WRITE ${_rezip} [=[
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(COMMAND chmod -R u=rwX,go=rX "${top}"
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY "${staging}")
  execute_process(COMMAND find "${top}" -exec touch -h -d "@${epoch}" {} +
                  WORKING_DIRECTORY "${staging}" COMMAND_ERROR_IS_FATAL ANY)
  # zip writes local time: the time zone is UTC for everyone.
  execute_process(COMMAND find "${top}"
                  COMMAND env LC_ALL=C sort
                  COMMAND env TZ=UTC "${zip}" -X -q -D "${package}" -@
                  WORKING_DIRECTORY "${staging}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
]=])
file(READ ${_rezip} _rezip_text)
file(WRITE ${_rezip} "set(epoch ${_epoch})\nset(zip ${BRINDLEX_ZIP})\n${_rezip_text}")
set(CPACK_POST_BUILD_SCRIPTS ${_rezip})
include(CPack)
