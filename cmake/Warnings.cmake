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
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(kv_options INTERFACE _FILE_OFFSET_BITS=64)

# kv_add_layer(<target> [GUI] SOURCES_DIRS <dirs...> DEPS <targets...>)
# Sources are collected from the given folders, so that adding a file needs no edit here.
function(kv_add_layer target)
  cmake_parse_arguments(L "GUI" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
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
  else()
    set_property(GLOBAL APPEND PROPERTY KV_CORE_TARGETS ${target})
  endif()
endfunction()
