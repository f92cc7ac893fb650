# kv_unity_groups(<targets...>): in a KV_UNITY build, the units of these targets are
# compiled in groups of at most KV_UNITY_BATCH that scripts/unity_groups.py packs so that
# no group holds two units whose names outside their functions meet (a kCases in both, a
# row type that a local type of the other shadows, ...). The pairs are found, not listed:
# the script reads the units with Universal Ctags at configure time, and an edit of one
# of them configures again. Units with flags of their own are compiled alone, as CMake
# does in any unity build.
function(kv_unity_groups)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(KV_CTAGS ctags REQUIRED)
  set(manifest "")
  set(units "")
  foreach(target IN LISTS ARGN)
    get_target_property(srcs ${target} SOURCES)
    foreach(src IN LISTS srcs)
      # Object libraries' objects ($<TARGET_OBJECTS:...>) are no units of the target.
      if(src MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
        get_filename_component(src "${src}" ABSOLUTE)
        # CMake keeps a unit with flags of its own out of the groups.
        set(place grouped)
        foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                         INCLUDE_DIRECTORIES)
          get_source_file_property(value "${src}" ${property})
          if(value)
            set(place alone)
          endif()
        endforeach()
        string(APPEND manifest "${target}\t${src}\t${place}\n")
        list(APPEND units "${src}")
      endif()
    endforeach()
  endforeach()
  set(script "${PROJECT_SOURCE_DIR}/scripts/unity_groups.py")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/unity-groups")
  file(WRITE "${dir}/units.txt" "${manifest}")
  execute_process(COMMAND "${Python3_EXECUTABLE}" "${script}" --manifest "${dir}/units.txt"
                          --output "${dir}/groups.cmake" --batch "${KV_UNITY_BATCH}"
                          --root "${PROJECT_SOURCE_DIR}" --ctags "${KV_CTAGS}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripts/unity_groups.py failed (${rc}): ${err}")
  endif()
  message(STATUS "Unity groups of ${CMAKE_CURRENT_SOURCE_DIR}: ${out} (${dir}/groups.cmake says why)")
  include("${dir}/groups.cmake")
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD_MODE GROUP)
  list(REMOVE_DUPLICATES units)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${units} "${script}")
endfunction()
