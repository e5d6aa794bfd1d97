# The Windows zip: `cpack` in the windows build gives brindlex-<version>-windows-x86_64.zip
# with brindlex.exe, the example board, the manual as plain text (rendered from the same
# manual page source as the Linux manual), the README and the board-event script for
# Windows (examples/windows/brindlex-event.cmd).

find_program(BRINDLEX_GROFF groff REQUIRED)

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
configure_file(${PROJECT_SOURCE_DIR}/docs/brindlex.1.in ${_staging}/brindlex.1 @ONLY)
# Plain text without overstriking or escape sequences, with CR LF line ends. Rendered
# when the build is configured (the source page is a configure input), so that the
# package needs no build step of its own.
execute_process(
  COMMAND sh -c "'${BRINDLEX_GROFF}' -man -Tascii -P-c -P-b -P-u \"$1\" | sed 's/$/\\r/'"
          render ${_staging}/brindlex.1
  OUTPUT_FILE ${_staging}/brindlex.txt
  RESULT_VARIABLE _rendered)
if(NOT _rendered EQUAL 0)
  message(FATAL_ERROR "The manual could not be rendered as plain text")
endif()

install(TARGETS brindlex RUNTIME DESTINATION .)
install(FILES ${_staging}/brindlex.txt ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/copyright
              ${PROJECT_SOURCE_DIR}/examples/windows/brindlex-event.cmd
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/board/brindlex.dat
              ${PROJECT_SOURCE_DIR}/examples/board/callers.log
        DESTINATION board)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME brindlex)
set(CPACK_PACKAGE_FILE_NAME brindlex-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# Every member of the zip is dated SOURCE_DATE_EPOCH (the caller's, else the commit's), so
# that two builds of one commit give the same zip.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_dating ${_staging}/date_members.cmake)
  file(WRITE ${_dating}
       "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
       "  set(ENV{SOURCE_DATE_EPOCH} $ENV{SOURCE_DATE_EPOCH})\n"
       "endif()\n"
       "foreach(dir IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)\n"
       "  execute_process(COMMAND find \${dir} -exec touch -h -d @\$ENV{SOURCE_DATE_EPOCH} {} +\n"
       "                  COMMAND_ERROR_IS_FATAL ANY)\n"
       "endforeach()\n")
  set(CPACK_PRE_BUILD_SCRIPTS ${_dating})
endif()
include(CPack)
