# Common compile options for every target of the project.
add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
# GCC 12 reports -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s string, optional
# and vector code at -O2 where there is no fault (its own known false positives);
# -Wnull-dereference is left out for the same reason.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kv_options INTERFACE -Wno-restrict -Wno-maybe-uninitialized)
endif()
if(KV_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
# In a group of units GCC takes every unit but the first for an included header and
# warns of a test fixture in an unnamed namespace as it would in a header; the units on
# their own (the plain build) keep the warning.
if(KV_UNITY)
  target_compile_options(kv_options INTERFACE -Wno-subobject-linkage)
endif()
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
if(KV_TSAN)
  if(KV_SANITIZE)
    message(FATAL_ERROR "KV_TSAN and KV_SANITIZE build separate trees")
  endif()
  target_compile_options(kv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=thread)
endif()
# The sanitizer builds are made to run the tests: their reports need file and line of
# each frame, which the line tables of -g1 give, not the types and variables of full
# debug information, which take most of their compile and link time (-g for a debugger).
# lld links their large test programs in a fraction of ld.bfd's time (scripts/setup.sh
# installs it; gold where it is missing).
if(KV_SANITIZE OR KV_TSAN)
  set(KV_SANITIZER_DEBUG "-g1" CACHE STRING "Debug information of the sanitizer builds")
  target_compile_options(kv_options INTERFACE ${KV_SANITIZER_DEBUG})
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KV_HAS_LLD)
  check_linker_flag(CXX "-fuse-ld=gold" KV_HAS_GOLD)
  if(KV_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  elseif(KV_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
# _LARGEFILE64_SOURCE and -pthread as GMime's and GLib's flags ask for them: every unit
# then reads the C library's headers alike, which the shared precompiled headers need
# (cmake/Precompiled.cmake). The program is threaded throughout anyway.
target_compile_definitions(kv_options INTERFACE _FILE_OFFSET_BITS=64 _LARGEFILE64_SOURCE)
target_compile_options(kv_options INTERFACE -pthread)
target_link_options(kv_options INTERFACE -pthread)

# kv_add_layer(<target> [GUI] DIRS <dirs...> [FILES <files...>] [EXCLUDE <files...>] DEPS <targets...>)
# Sources are collected from the given folders, so that adding a file needs no edit here;
# FILES adds single files, EXCLUDE leaves files of the folders out (both relative to the
# current source folder).
function(kv_add_layer target)
  cmake_parse_arguments(L "GUI" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS L_DIRS)
    # Normalised ("." and ".." resolved), so that EXCLUDE below names the same paths.
    get_filename_component(dir "${CMAKE_CURRENT_SOURCE_DIR}/${d}" ABSOLUTE)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(f IN LISTS L_FILES)
    list(APPEND srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  foreach(f IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  if(NOT srcs)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${stub}" "// no sources yet\n")
    list(APPEND srcs "${stub}")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC kv_options ${L_DEPS})
  if(L_GUI)
    set_property(GLOBAL APPEND PROPERTY KV_GUI_TARGETS ${target})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    kv_precompile(${target} QT_WIDGETS)
  else()
    set_property(GLOBAL APPEND PROPERTY KV_CORE_TARGETS ${target})
    kv_precompile(${target})
  endif()
endfunction()
