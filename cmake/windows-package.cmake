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
# Plain text without overstriking or escape sequences, with CR LF line ends.
add_custom_command(
  OUTPUT ${_staging}/brindlex.txt
  COMMAND sh -c "'${BRINDLEX_GROFF}' -man -Tascii -P-c -P-b -P-u '${_staging}/brindlex.1' | sed 's/$/\\r/' > '${_staging}/brindlex.txt'"
  DEPENDS ${_staging}/brindlex.1
  COMMENT "Rendering the manual as plain text"
  VERBATIM)
add_custom_target(brindlex_windows_manual ALL DEPENDS ${_staging}/brindlex.txt)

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
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
