# SPDX-License-Identifier: MIT
# The manual of one system from the one source, docs/brindlex.1.in. What both systems share
# stands in the source once; what is one system's stands between the comment lines
#   .\" [linux]   or   .\" [windows]
# and
#   .\" [end]
# and goes into that system's manual only. The marker lines themselves are dropped, and the
# @NAME@ places are filled in: PROJECT_VERSION, BRINDLEX_RELEASE_DATE and, for Linux, the
# installed places BRINDLEX_BINDIR, BRINDLEX_DOCDIR and BRINDLEX_UNITDIR.
#
# As a script:
#   cmake -DSYSTEM=linux|windows -DSOURCE=docs/brindlex.1.in -DOUTPUT=FILE
#         [-DPROJECT_VERSION=... -DBRINDLEX_RELEASE_DATE=... -DBRINDLEX_BINDIR=...
#          -DBRINDLEX_DOCDIR=... -DBRINDLEX_UNITDIR=...] -P cmake/manual.cmake

function(brindlex_manual system source output)
  if(system STREQUAL "linux")
    set(other windows)
  elseif(system STREQUAL "windows")
    set(other linux)
  else()
    message(FATAL_ERROR "brindlex_manual: no system '${system}' (linux or windows)")
  endif()
  execute_process(
    COMMAND sed -e "/^\\.\\\\\" \\[${other}\\]$/,/^\\.\\\\\" \\[end\\]$/d"
                -e "/^\\.\\\\\" \\[\\(${system}\\|end\\)\\]$/d"
    INPUT_FILE ${source}
    OUTPUT_VARIABLE text
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "brindlex_manual: ${source} could not be read")
  endif()
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE ${output} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  brindlex_manual(${SYSTEM} ${SOURCE} ${OUTPUT})
endif()
