# SPDX-License-Identifier: MIT
# The installation's layout (GNUInstallDirs), for `cmake --install` and for a
# distribution's package (debian/ builds the Debian one from these rules):
#   bin/                       the program and the event script (brindlex-event)
#   share/man/man1/            brindlex(1), and brindlex-event(1) that links to it
#   BRINDLEX_SYSTEMD_UNITDIR   brindlex@.service and brindlex@.timer (not enabled)
#   share/doc/brindlex/examples/board/   the example board
# The manual page and the units name the places of the installation, so they are made when
# it is installed (cmake/install_time.cmake), for the prefix installed to: /usr for a
# package, /usr/local for `cmake --install --prefix /usr/local`. Compressing, stripping,
# file modes and the package's documents are the packager's (debhelper's) work.
#
# The manual page shows PROJECT_VERSION and the release's date, SOURCE_DATE_EPOCH when it
# is set (a package build sets it from its changelog), else today.

string(TIMESTAMP BRINDLEX_RELEASE_DATE "%Y-%m-%d" UTC)

install(TARGETS brindlex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The manual page, the units and the event script (for cron, a systemd timer or a board's
# event, running the installed program by its path), for the prefix being installed to.
install(CODE "
  set(BRINDLEX_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(BRINDLEX_WORK_DIR \"${PROJECT_BINARY_DIR}/installed\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(BRINDLEX_RELEASE_DATE \"${BRINDLEX_RELEASE_DATE}\")
  set(BRINDLEX_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(BRINDLEX_INSTALL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(BRINDLEX_INSTALL_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(BRINDLEX_INSTALL_UNITDIR \"${BRINDLEX_SYSTEMD_UNITDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_time.cmake\")")
