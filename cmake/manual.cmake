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
# brindlex_windows_texts() makes the Windows zip's two texts, with CR LF line ends:
# brindlex.txt, the Windows manual as plain text (groff, no overstriking or escape
# sequences), and README.txt, docs/README-windows.txt with its @NAME@ places filled in.
#
# As a script:
#   cmake -DSYSTEM=linux|windows -DSOURCE=docs/brindlex.1.in -DOUTPUT=FILE
#         [-DPROJECT_VERSION=... -DBRINDLEX_RELEASE_DATE=... -DBRINDLEX_BINDIR=...
#          -DBRINDLEX_DOCDIR=... -DBRINDLEX_UNITDIR=...] -P cmake/manual.cmake
#   cmake -DWINDOWS_TEXTS=SOURCE-DIRECTORY -DOUTPUT=DIRECTORY -DPROJECT_VERSION=...
#         -DBRINDLEX_RELEASE_DATE=... -P cmake/manual.cmake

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

function(brindlex_windows_texts source_dir output_dir)
  find_program(BRINDLEX_GROFF groff REQUIRED)
  brindlex_manual(windows ${source_dir}/docs/brindlex.1.in ${output_dir}/brindlex.1)
  execute_process(
    COMMAND sh -c "'${BRINDLEX_GROFF}' -man -Tascii -P-c -P-b -P-u -P-o \"$1\" | sed 's/$/\\r/'"
            render ${output_dir}/brindlex.1
    OUTPUT_FILE ${output_dir}/brindlex.txt
    RESULT_VARIABLE rendered)
  if(NOT rendered EQUAL 0)
    message(FATAL_ERROR "The manual could not be rendered as plain text")
  endif()
  file(READ ${source_dir}/docs/README-windows.txt text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output_dir}/README.txt "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED WINDOWS_TEXTS)
    brindlex_windows_texts(${WINDOWS_TEXTS} ${OUTPUT})
  else()
    brindlex_manual(${SYSTEM} ${SOURCE} ${OUTPUT})
  endif()
endif()
