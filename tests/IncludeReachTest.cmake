# The include check refuses a barred header however far down the includes it is:
# named directly, through a header of another layer, through a header beside the file;
# and a header of a room that serves named folders alone, included from anywhere else.
# Each case is a small tree; the check runs on it as the configure step runs it.
#   cmake -DKV_SOURCE_DIR=<source> -DKV_WORK_DIR=<scratch> -P tests/IncludeReachTest.cmake
cmake_minimum_required(VERSION 3.25)

# Writes the files of a case: "<path>=<include> <include> ..." (no includes: "<path>=").
function(write_tree root)
  file(REMOVE_RECURSE "${root}")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 path)
    list(LENGTH parts n)
    set(text "#pragma once\n")
    if(n GREATER 1)
      list(GET parts 1 includes)
      string(REPLACE " " ";" includes "${includes}")
      foreach(i IN LISTS includes)
        string(APPEND text "#include \"${i}\"\n")
      endforeach()
    endif()
    file(WRITE "${root}/${path}" "${text}")
  endforeach()
endfunction()

set(failures)
# name | expected ("ok" or a text of the refusal) | files, comma-separated
set(cases
  "direct|tasks/mail/Send.cpp includes jobs/state/RunState.h, which tasks/ may not|tasks/mail/Send.cpp=jobs/state/RunState.h"
  "through the run's door|tasks/mail/Send.cpp reaches jobs/state/RunState.h, which tasks/ may not, through engine/services/RunContext.h > jobs/state/RunState.h|tasks/mail/Send.cpp=engine/services/RunContext.h,engine/services/RunContext.h=jobs/state/RunState.h"
  "through a header beside the file|tasks/mail/Send.cpp reaches jobs/state/RunState.h, which tasks/ may not, through tasks/mail/Slots.h > jobs/state/RunLock.h > jobs/state/RunState.h|tasks/mail/Send.cpp=Slots.h,tasks/mail/Slots.h=jobs/state/RunLock.h,jobs/state/RunLock.h=jobs/state/RunState.h"
  "a header that only declares it|ok|tasks/mail/Send.cpp=engine/services/RunContext.h,engine/services/RunContext.h=jobs/state/RunSummary.h,jobs/state/RunSummary.h="
  "the engine may include it|ok|engine/Engine.h=jobs/state/RunState.h"
  "the shell reader from another family|tasks/mail/Send.cpp includes foundation/shell/ShellScript.h, which only tasks/programs may include|tasks/mail/Send.cpp=foundation/shell/ShellScript.h,foundation/shell/ShellScript.h="
  "the SQL reader from the foundation|foundation/Placeholders.cpp includes foundation/sql/SqlLexer.h, which only tasks/data, app/SqlHighlighter may include|foundation/Placeholders.cpp=foundation/sql/SqlLexer.h,foundation/sql/SqlLexer.h="
  "the readers from their users and themselves|ok|tasks/programs/Run.cpp=foundation/shell/ShellScript.h,foundation/shell/ShellScript.h=foundation/shell/ShellPlaces.h,foundation/shell/ShellPlaces.h=,app/SqlHighlighter.h=foundation/sql/SqlLexer.h,tasks/data/sql/Db.cpp=foundation/sql/SqlLexer.h,foundation/sql/SqlLexer.h=")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  list(GET parts 2 files)
  string(REPLACE "," ";" files "${files}")
  string(REPLACE " " "_" dir "${name}")
  set(root "${KV_WORK_DIR}/${dir}")
  # Every case has the barred header itself.
  write_tree("${root}" ${files} "jobs/state/RunState.h=")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DKV_SOURCE_DIR=${root} -P "${KV_SOURCE_DIR}/cmake/IncludeDirection.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused: ${said}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${name}: passed, expected: ${expected}")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: said: ${said}\n    expected: ${expected}")
    endif()
  endif()
  file(REMOVE_RECURSE "${root}")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Include check:\n  ${text}")
endif()
