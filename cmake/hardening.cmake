# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags for every target, read from dpkg-buildflags where
# it is installed (dpkg-dev): the stack protector, _FORTIFY_SOURCE, format
# checks, read-only relocations bound at load (-z relro -z now). The
# optimisation and debug flags stay the build type's. Without dpkg-buildflags
# the build has the compiler's defaults.
option(QUORIN_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

find_program(QUORIN_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUORIN_HARDENING OR QUORIN_SANITIZE OR NOT QUORIN_DPKG_BUILDFLAGS)
  return()
endif()

function(quorin_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
            ${QUORIN_DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(flags "")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

quorin_buildflags(CPPFLAGS hardening_cpp)
quorin_buildflags(CXXFLAGS hardening_cxx)
quorin_buildflags(LDFLAGS hardening_ld)
# glibc ignores _FORTIFY_SOURCE without optimisation, and says so in a warning.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(FILTER hardening_cpp EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
add_compile_options(${hardening_cpp} ${hardening_cxx})
add_link_options(${hardening_ld})
message(STATUS "Hardening flags: ${hardening_cpp} ${hardening_cxx} ${hardening_ld}")
