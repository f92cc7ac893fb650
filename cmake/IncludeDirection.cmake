# No file may include a header of a higher layer: the order below is the order of the
# layers, lowest first. Used by the configure step (kv_check_include_direction) and as a
# test (cmake -DKV_SOURCE_DIR=... -P cmake/IncludeDirection.cmake), so that an upward
# include added after the last configure still fails.
set(_kv_layers platform foundation jobs engine tasks controls app)

# Rooms inside a layer that see only themselves of that layer: "<room>|<layer>" means a
# file under <room>/ may include <layer>/ headers only from under <room>/ (the walk knows
# nothing of the engine around it; the host of a start without a window knows nothing of
# the window).
set(_kv_closed_rooms "engine/walk|engine" "app/host|app")

# The rooms of a layer in an order, lowest first: "<layer>|<room> <room> ...". A file of
# a room includes the layer's headers only from its own room and the rooms before it, so
# that no two rooms include each other. A room not named is not checked.
set(_kv_room_orders "jobs|options state cmdline jobfile auto window lifecycle")

# Headers a folder may not include: "<folder>|<header>". The task families see a run
# through engine/services/RunContext.h, never the engine itself; the engine sees what a
# run shares of the program through jobs/state/RunState.h, never the window's state.
# Every family sees the run only through the context: neither the shared state nor the
# reporters that take it.
set(_kv_barred_includes "tasks|engine/Engine.h" "tasks|engine/CopyPass.h" "tasks|jobs/state/AppState.h"
    "engine|jobs/state/AppState.h" "tasks|jobs/state/RunState.h" "tasks|jobs/state/ErrorReport.h")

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
  foreach(rule IN LISTS _kv_closed_rooms)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 room)
    list(GET parts 1 layer)
    file(GLOB_RECURSE files "${source_dir}/${room}/*.h" "${source_dir}/${room}/*.cpp")
    foreach(f IN LISTS files)
      file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${layer}/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
        string(FIND "${target}" "${room}/" at)
        if(NOT at EQUAL 0)
          file(RELATIVE_PATH rel "${source_dir}" "${f}")
          list(APPEND problems "${rel} (${room}) includes ${target} outside its room")
        endif()
      endforeach()
    endforeach()
  endforeach()
  foreach(rule IN LISTS _kv_room_orders)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 layer)
    list(GET parts 1 rooms)
    string(REPLACE " " ";" rooms "${rooms}")
    foreach(room IN LISTS rooms)
      list(FIND rooms "${room}" rank)
      file(GLOB_RECURSE files "${source_dir}/${layer}/${room}/*.h" "${source_dir}/${layer}/${room}/*.cpp")
      foreach(f IN LISTS files)
        file(RELATIVE_PATH rel "${source_dir}" "${f}")
        file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${layer}/[a-z_]+/")
        foreach(line IN LISTS includes)
          string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(${layer}/([a-z_]+)/[^\"]+)\".*" "\\1;\\2" hit "${line}")
          list(GET hit 0 header)
          list(GET hit 1 other)
          list(FIND rooms "${other}" other_rank)
          if(other_rank GREATER rank)
            list(APPEND problems "${rel} (${layer}/${room}) includes ${header}, a room after its own")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  foreach(rule IN LISTS _kv_barred_includes)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 header)
    string(REPLACE "." "\\." header_rx "${header}")
    file(GLOB_RECURSE files "${source_dir}/${folder}/*.h" "${source_dir}/${folder}/*.cpp")
    foreach(f IN LISTS files)
      file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${header_rx}\"")
      if(includes)
        file(RELATIVE_PATH rel "${source_dir}" "${f}")
        list(APPEND problems "${rel} includes ${header}, which ${folder}/ may not")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes against the layers:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KV_SOURCE_DIR)
  kv_check_include_direction("${KV_SOURCE_DIR}")
endif()
