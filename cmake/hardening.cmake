# SPDX-License-Identifier: MIT
# Compile and link flags for hardened, reproducible builds.
#
# Hardening: optimised builds (Release, RelWithDebInfo, MinSizeRel) get the flags that
# Debian's dpkg-buildflags gives a package by default: the stack protector, fortified C
# library functions, position-independent executables, read-only relocations with
# immediate binding, and stack-clash and control-flow protection where the compiler has
# them. The Windows build (mingw-w64) gets the counterparts that cost nothing at run time:
# the stack protector, fortified functions, and the ASLR and DEP flags of the PE header.
# A caller who sets CMAKE_CXX_FLAGS (or CXXFLAGS in the environment, as a distribution's
# build does) gets exactly their own flags; BRINDLEX_HARDENING=OFF turns the defaults off
# (the benchmark's baseline). Debug builds and the sanitizer and fuzzing builds keep
# theirs: _FORTIFY_SOURCE needs optimisation and gets in the sanitizers' way. A build type
# of None, or none at all (as a distribution's package build configures), is built with the
# caller's flags alone: no optimisation level, no link-time optimisation, no hardening flag
# is added, so that the caller's choice (dpkg-buildflags, DEB_BUILD_OPTIONS=noopt) is what
# the compiler does.
#
# Reproducibility: the source and build folders are mapped to fixed names in everything
# the compiler writes (the call sites' file names, the debug information), so two builds of
# one commit in two folders give the same binary, whatever the build type. Debug builds
# map only the file names the program itself sees, and keep absolute paths in their debug
# information for the debugger.

include(CheckCXXCompilerFlag)

option(BRINDLEX_HARDENING "Use the default hardening flags in optimised builds" ON)

set(_brindlex_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

# ---- the folders' names ----------------------------------------------------

# The build folder is named "./build" wherever it is, inside the source folder or not; the
# compiler applies the last matching map.
set(_brindlex_prefix_maps "${PROJECT_SOURCE_DIR}=.")
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  list(APPEND _brindlex_prefix_maps "${PROJECT_BINARY_DIR}=./build")
endif()
foreach(_map IN LISTS _brindlex_prefix_maps)
  add_compile_options("$<IF:$<CONFIG:Debug>,-fmacro-prefix-map=${_map},-ffile-prefix-map=${_map}>")
endforeach()

# ---- hardening -------------------------------------------------------------

string(STRIP "${CMAKE_CXX_FLAGS}" _brindlex_caller_flags)
if(NOT BRINDLEX_HARDENING)
  message(STATUS "Hardening flags: off (BRINDLEX_HARDENING)")
elseif(BRINDLEX_SANITIZE OR BRINDLEX_FUZZ)
  message(STATUS "Hardening flags: none in a sanitizer or fuzzing build")
elseif(NOT _brindlex_caller_flags STREQUAL "")
  message(STATUS "Hardening flags: the caller's own (CMAKE_CXX_FLAGS)")
else()
  set(_compile -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -Wformat
               -Werror=format-security)
  set(_link)
  if(MINGW)
    # The stack protector at link time brings in libssp, mingw-w64's run time for it and
    # for the fortified functions. The PE header flags ask for address-space randomisation (64-bit too) and a
    # non-executable stack and heap. The build time is left out of the header, so that two
    # builds of one commit give one program.
    list(APPEND _link -fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat
                      -Wl,--high-entropy-va -Wl,--no-insert-timestamp)
  else()
    list(APPEND _compile -fPIE)
    list(APPEND _link -pie -Wl,-z,relro -Wl,-z,now)
    check_cxx_compiler_flag(-fstack-clash-protection BRINDLEX_HAVE_STACK_CLASH_PROTECTION)
    if(BRINDLEX_HAVE_STACK_CLASH_PROTECTION)
      list(APPEND _compile -fstack-clash-protection)
    endif()
    check_cxx_compiler_flag(-fcf-protection BRINDLEX_HAVE_CF_PROTECTION)
    if(BRINDLEX_HAVE_CF_PROTECTION)
      list(APPEND _compile -fcf-protection)
    endif()
  endif()
  foreach(_flag IN LISTS _compile)
    add_compile_options("$<${_brindlex_optimised}:${_flag}>")
  endforeach()
  foreach(_flag IN LISTS _link)
    add_link_options("$<${_brindlex_optimised}:${_flag}>")
  endforeach()
  list(JOIN _compile " " _compile_text)
  list(JOIN _link " " _link_text)
  message(STATUS "Hardening flags (optimised builds): ${_compile_text}; linker: ${_link_text}")
endif()

# ---- warnings of the optimised build -----------------------------------------

# GCC 12 at -O3 warns -Wrestrict inside libstdc++'s own string code (char_traits::copy)
# when it inlines a short assignment or a concatenation such as "r" + std::to_string(n):
# GCC bugs 105329 and 105651, false positives that move with every change of inlining.
# The Release build leaves that one warning to the other builds (-O2, and -O0 with the
# sanitizers), which keep it and give no such false positive.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options("$<$<CONFIG:Release>:-Wno-restrict>")
endif()

# ---- link-time optimisation of the Release build ------------------------------

# The Release build is optimised across its files: the scan's small functions in one file
# are inlined into their callers in another (about 9% fewer instructions per log byte). The
# other builds keep their per-file code, which the debugger and the sanitizers see as written.
# BRINDLEX_LTO=OFF turns it off.
option(BRINDLEX_LTO "Optimise the Release build at link time" ON)
if(BRINDLEX_LTO AND NOT BRINDLEX_SANITIZE AND NOT BRINDLEX_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT _brindlex_ipo OUTPUT _brindlex_ipo_output LANGUAGES CXX)
  if(_brindlex_ipo)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    message(STATUS "Link-time optimisation: on in Release builds")
  else()
    message(STATUS "Link-time optimisation: not supported here")
  endif()
endif()
