# SPDX-License-Identifier: MIT
# Run by `cmake --install` and by cpack (cmake/packaging.cmake sets the BRINDLEX_*
# variables): makes the Linux manual page and the systemd units with the places of this
# installation, CMAKE_INSTALL_PREFIX being the prefix installed to, and installs them
# (under DESTDIR when it is set, as for the package). brindlex-event(1) is the same page.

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
execute_process(COMMAND "${BRINDLEX_GZIP}" -9nf "${BRINDLEX_WORK_DIR}/brindlex.1"
                COMMAND_ERROR_IS_FATAL ANY)
file(CREATE_LINK brindlex.1.gz "${BRINDLEX_WORK_DIR}/brindlex-event.1.gz" SYMBOLIC)
foreach(unit brindlex@.service brindlex@.timer)
  file(READ "${BRINDLEX_SOURCE_DIR}/systemd/${unit}.in" text)
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE "${BRINDLEX_WORK_DIR}/${unit}" "${text}")
endforeach()

set(permissions PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${BRINDLEX_WORK_DIR}/brindlex.1.gz" "${BRINDLEX_WORK_DIR}/brindlex-event.1.gz"
     DESTINATION "${BRINDLEX_MANDIR}/man1" ${permissions})
file(INSTALL "${BRINDLEX_WORK_DIR}/brindlex@.service" "${BRINDLEX_WORK_DIR}/brindlex@.timer"
     DESTINATION "${BRINDLEX_UNITDIR}" ${permissions})
