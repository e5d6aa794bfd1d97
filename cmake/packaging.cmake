# SPDX-License-Identifier: MIT
# Installation layout and the Debian package.
#
# `cmake --install` puts the program and the event script (brindlex-event) in bin/, the
# manual page in share/man/man1/, the systemd units brindlex@.service and brindlex@.timer
# (not enabled) in BRINDLEX_SYSTEMD_UNITDIR, and the README, the example board, the copyright
# file and the changelog in share/doc/brindlex/, compressed as Debian asks apart from the
# copyright file and the example board. `cpack` builds brindlex_<version>_<arch>.deb from
# the same rules. The manual page and the units name the places of the installation, so
# they are made when it is installed (cmake/install_time.cmake), for the prefix installed
# to: /usr for the package, /usr/local for `cmake --install --prefix /usr/local`.
#
# The version is PROJECT_VERSION, set once by project() in the top CMakeLists.txt: the
# manual page, the changelog and the package all take it from there. Their date is the
# release's time, SOURCE_DATE_EPOCH: the caller's when set, else the time of the commit
# being built, so that two builds of one commit give the same bytes. CPack takes the
# package's time stamps from the same variable.

include(GNUInstallDirs)

set(BRINDLEX_MAINTAINER
    "Brindlex maintainers <maintainers@users.noreply.c-seed-3826af04.example>"
    CACHE STRING "The package's Maintainer field: a name and an address in angle brackets")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    # safe.directory: the checkout may belong to another user than the one building it.
    execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=* log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _git_result ERROR_QUIET)
    if(_git_result EQUAL 0 AND _commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${_commit_time})
    endif()
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(BRINDLEX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  message(STATUS "No SOURCE_DATE_EPOCH and no git commit: the documents are dated today")
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH. The names of the day and month are spelt out
# here, so that no locale changes them.
string(TIMESTAMP _weekday "%w" UTC)
string(TIMESTAMP _month "%m" UTC)
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _weekday)
math(EXPR _month_index "${_month} - 1")
list(GET _months ${_month_index} _month_name)
string(TIMESTAMP BRINDLEX_RELEASE_DATE_RFC2822
       "${_weekday}, %d ${_month_name} %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP BRINDLEX_RELEASE_DATE "%Y-%m-%d" UTC)

set(_staging ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_staging})

# A native package's changelog, in the Debian format that dpkg and lintian parse.
file(WRITE ${_staging}/changelog
     "brindlex (${PROJECT_VERSION}) unstable; urgency=medium\n"
     "\n"
     "  * Release ${PROJECT_VERSION}: the last-callers report, the manual page\n"
     "    brindlex(1), the example board, the event script and its systemd timer.\n"
     "\n"
     " -- ${BRINDLEX_MAINTAINER}  ${BRINDLEX_RELEASE_DATE_RFC2822}\n")

# Debian wants manual pages and documents compressed with gzip -9, without the time stamp
# in the gzip header (so that two builds of one release give the same bytes).
find_program(BRINDLEX_GZIP gzip REQUIRED)
set(_compressed ${_staging}/gz)
add_custom_command(
  OUTPUT ${_compressed}/changelog.gz ${_compressed}/README.md.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_compressed}
  COMMAND ${CMAKE_COMMAND} -E copy ${_staging}/changelog ${PROJECT_SOURCE_DIR}/README.md
          ${_compressed}
  COMMAND ${BRINDLEX_GZIP} -9nf ${_compressed}/changelog ${_compressed}/README.md
  DEPENDS ${_staging}/changelog ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Compressing the changelog and the README"
  VERBATIM)
add_custom_target(brindlex_docs ALL
                  DEPENDS ${_compressed}/changelog.gz ${_compressed}/README.md.gz)

set(_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
set(_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_dir_permissions})

install(TARGETS brindlex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program in a Debian package carries no .comment or .note section (the
# compilers' version strings), as Debian's own strip step leaves it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:brindlex>\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# The Linux event script, for cron, a systemd timer or a board's event.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/cron/brindlex-event.sh
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME brindlex-event)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${_compressed}/changelog.gz
              ${_compressed}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${_file_permissions})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILE_PERMISSIONS ${_file_permissions} DIRECTORY_PERMISSIONS ${_dir_permissions})
# The manual page and the units, for the prefix being installed to.
install(CODE "
  set(BRINDLEX_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(BRINDLEX_WORK_DIR \"${_staging}/installed\")
  set(BRINDLEX_GZIP \"${BRINDLEX_GZIP}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(BRINDLEX_RELEASE_DATE \"${BRINDLEX_RELEASE_DATE}\")
  set(BRINDLEX_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(BRINDLEX_INSTALL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(BRINDLEX_INSTALL_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(BRINDLEX_INSTALL_UNITDIR \"${BRINDLEX_SYSTEMD_UNITDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_time.cmake\")")

# ---- Debian package --------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlex)
set(CPACK_PACKAGE_VENDOR "Brindlex maintainers")
set(CPACK_PACKAGE_CONTACT "${BRINDLEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "last-callers report generator for bulletin boards")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindlex reads the caller log that a bulletin board keeps, picks out the\n"
    "most recent callers (up to 20) and writes a short report in code page\n"
    "437, framed by box-drawing rule lines, for the board to show its callers.\n"
    "It takes no arguments: it reads its settings from brindlex.dat in the\n"
    "current directory, and it ends with exit status 0 after writing the\n"
    "report or 255 after printing a one-line error report, so that cron jobs\n"
    "and a board's event scripts can check it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_dir_permissions})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRINDLEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is of the target's architecture (the toolchain file names it),
# and its dependencies come from that architecture's libraries (multiarch).
if(DEFINED BRINDLEX_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BRINDLEX_DEBIAN_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# CPack dates every member of the package SOURCE_DATE_EPOCH; a cpack run without it takes
# the time the documents were dated with.
if(DEFINED BRINDLEX_SOURCE_DATE_EPOCH)
  set(_cpack_project_config ${_staging}/cpack_source_date.cmake)
  file(WRITE ${_cpack_project_config}
       "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
       "  set(ENV{SOURCE_DATE_EPOCH} ${BRINDLEX_SOURCE_DATE_EPOCH})\n"
       "endif()\n")
  set(CPACK_PROJECT_CONFIG_FILE ${_cpack_project_config})
endif()

include(CPack)
