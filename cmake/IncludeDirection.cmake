# No file may include a header of a higher layer: the order below is the order of the
# layers, lowest first. Used by the configure step (kv_check_include_direction) and as a
# test (cmake -DKV_SOURCE_DIR=... -P cmake/IncludeDirection.cmake), so that an upward
# include added after the last configure still fails.
set(_kv_layers platform foundation jobs engine tasks controls app)

function(kv_check_include_direction source_dir)
  set(problems)
  list(LENGTH _kv_layers count)
  math(EXPR last "${count} - 1")
  foreach(rank RANGE ${last})
    list(GET _kv_layers ${rank} layer)
    file(GLOB_RECURSE files "${source_dir}/${layer}/*.h" "${source_dir}/${layer}/*.cpp")
    foreach(f IN LISTS files)
      file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
        list(FIND _kv_layers "${target}" target_rank)
        if(target_rank GREATER rank)
          file(RELATIVE_PATH rel "${source_dir}" "${f}")
          list(APPEND problems "${rel} (${layer}) includes ${target}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes pointing to a higher layer:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KV_SOURCE_DIR)
  kv_check_include_direction("${KV_SOURCE_DIR}")
endif()
