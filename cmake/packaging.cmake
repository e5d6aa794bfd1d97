# Installation layout and the Debian package.
#
# `cmake --install` puts the program in bin/, its manual page (gzip-compressed) in
# share/man/man1/, and the README, the examples, the copyright file and the changelog in
# share/doc/brindlex/. `cpack` builds brindlex_<version>_<arch>.deb from the same rules.
#
# The version is PROJECT_VERSION, set once by project() in the top CMakeLists.txt: the
# manual page, the changelog and the package all take it from there. The release date below
# is the one other fact a release sets; the manual page and the changelog share it.

include(GNUInstallDirs)

set(BRINDLEX_RELEASE_DATE_RFC2822 "Tue, 22 Dec 2026 12:00:00 +0000")
set(BRINDLEX_MAINTAINER
    "Brindlex maintainers <maintainers@users.noreply.c-seed-3826af04.example>"
    CACHE STRING "The package's Maintainer field: a name and an address in angle brackets")

# "Tue, 22 Dec 2026 ..." gives the manual page's date, 2026-12-22.
string(REGEX MATCH "^[A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) " _date
       "${BRINDLEX_RELEASE_DATE_RFC2822}")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${CMAKE_MATCH_2}" _month_index)
if(NOT _date OR _month_index LESS 0)
  message(FATAL_ERROR "BRINDLEX_RELEASE_DATE_RFC2822 is not a date of the form "
                      "\"Tue, 22 Dec 2026 12:00:00 +0000\"")
endif()
math(EXPR _month "${_month_index} + 1")
if(_month LESS 10)
  set(_month "0${_month}")
endif()
set(_day "${CMAKE_MATCH_1}")
if(_day LESS 10)
  set(_day "0${_day}")
endif()
set(BRINDLEX_RELEASE_DATE "${CMAKE_MATCH_3}-${_month}-${_day}")

set(_staging ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_staging})

configure_file(${PROJECT_SOURCE_DIR}/docs/brindlex.1.in ${_staging}/brindlex.1 @ONLY)

# A native package's changelog, in the Debian format that dpkg and lintian parse.
file(WRITE ${_staging}/changelog
     "brindlex (${PROJECT_VERSION}) unstable; urgency=medium\n"
     "\n"
     "  * Release ${PROJECT_VERSION}: the last-callers report, the manual page\n"
     "    brindlex(1), the example board and the cron example.\n"
     "\n"
     " -- ${BRINDLEX_MAINTAINER}  ${BRINDLEX_RELEASE_DATE_RFC2822}\n")

# Debian wants manual pages and changelogs compressed with gzip -9, without the time stamp
# in the gzip header (so that two builds of one release give the same bytes).
find_program(BRINDLEX_GZIP gzip)
if(BRINDLEX_GZIP)
  set(_compressed ${_staging}/gz)
  add_custom_command(
    OUTPUT ${_compressed}/brindlex.1.gz ${_compressed}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${_staging}/brindlex.1 ${_staging}/changelog ${_compressed}
    COMMAND ${BRINDLEX_GZIP} -9nf ${_compressed}/brindlex.1 ${_compressed}/changelog
    DEPENDS ${_staging}/brindlex.1 ${_staging}/changelog
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
  add_custom_target(brindlex_docs ALL
                    DEPENDS ${_compressed}/brindlex.1.gz ${_compressed}/changelog.gz)
  set(_man_page ${_compressed}/brindlex.1.gz)
  set(_changelog ${_compressed}/changelog.gz)
else()
  set(_man_page ${_staging}/brindlex.1)
  set(_changelog ${_staging}/changelog)
endif()

set(_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
set(_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_dir_permissions})

install(TARGETS brindlex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        PERMISSIONS ${_file_permissions})
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${_file_permissions})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        PERMISSIONS ${_file_permissions} OPTIONAL)
# The example scripts are documentation here, installed without execute permission: an
# operator copies one out and runs it with sh.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILE_PERMISSIONS ${_file_permissions} DIRECTORY_PERMISSIONS ${_dir_permissions})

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
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
