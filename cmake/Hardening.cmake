# Debian's hardening flags (dpkg-buildflags with every hardening feature: stack
# protector, _FORTIFY_SOURCE, format checks, RELRO with BIND_NOW) and PIE, for the
# optimised build that the package is made from. The program reads file names, mail,
# HTTP and XML from outside. The optimisation and debug flags stay the build type's.
option(KV_HARDENING "Build with the distribution's hardening flags" OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(KV_HARDENING ON)
endif()
if(NOT KV_HARDENING)
  return()
endif()
find_program(KV_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
function(kv_buildflags var out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          "${KV_DPKG_BUILDFLAGS}" --get ${var}
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
kv_buildflags(CPPFLAGS kv_cppflags)
kv_buildflags(CFLAGS kv_cflags)
kv_buildflags(CXXFLAGS kv_cxxflags)
kv_buildflags(LDFLAGS kv_ldflags)
add_compile_options(${kv_cppflags} "$<$<COMPILE_LANGUAGE:C>:${kv_cflags}>" "$<$<COMPILE_LANGUAGE:CXX>:${kv_cxxflags}>")
add_link_options(${kv_ldflags})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
message(STATUS "Hardening flags: ${kv_cppflags} ${kv_cxxflags} ${kv_ldflags} PIE")
