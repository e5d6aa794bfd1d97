# SPDX-License-Identifier: MIT
# Run by `cmake --install` (cmake/packaging.cmake sets the BRINDLEX_* variables): makes
# the Linux manual page, the systemd units and the event script with the places of this
# installation, CMAKE_INSTALL_PREFIX being the prefix installed to, and installs them (under
# DESTDIR when it is set, as for a package). brindlex-event(1) is the same page. The event
# script, installed as brindlex-event, runs the installed program by its path.

foreach(dir BINDIR DOCDIR MANDIR UNITDIR)
  if(IS_ABSOLUTE "${BRINDLEX_INSTALL_${dir}}")
    set(BRINDLEX_${dir} "${BRINDLEX_INSTALL_${dir}}")
  else()
    set(BRINDLEX_${dir} "${CMAKE_INSTALL_PREFIX}/${BRINDLEX_INSTALL_${dir}}")
  endif()
endforeach()

file(REMOVE_RECURSE "${BRINDLEX_WORK_DIR}")
file(MAKE_DIRECTORY "${BRINDLEX_WORK_DIR}")
include("${BRINDLEX_SOURCE_DIR}/cmake/manual.cmake")
brindlex_manual(linux "${BRINDLEX_SOURCE_DIR}/docs/brindlex.1.in" "${BRINDLEX_WORK_DIR}/brindlex.1")
file(CREATE_LINK brindlex.1 "${BRINDLEX_WORK_DIR}/brindlex-event.1" SYMBOLIC)
foreach(unit brindlex@.service brindlex@.timer)
  file(READ "${BRINDLEX_SOURCE_DIR}/systemd/${unit}.in" text)
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE "${BRINDLEX_WORK_DIR}/${unit}" "${text}")
endforeach()
file(READ "${BRINDLEX_SOURCE_DIR}/examples/cron/brindlex-event.sh" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${BRINDLEX_WORK_DIR}/brindlex-event" "${text}")

file(INSTALL "${BRINDLEX_WORK_DIR}/brindlex.1" "${BRINDLEX_WORK_DIR}/brindlex-event.1"
     DESTINATION "${BRINDLEX_MANDIR}/man1")
file(INSTALL "${BRINDLEX_WORK_DIR}/brindlex@.service" "${BRINDLEX_WORK_DIR}/brindlex@.timer"
     DESTINATION "${BRINDLEX_UNITDIR}")
file(INSTALL "${BRINDLEX_WORK_DIR}/brindlex-event" DESTINATION "${BRINDLEX_BINDIR}"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
