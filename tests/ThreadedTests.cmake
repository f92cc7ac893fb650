# The thread-sanitizer tree runs only the tests of the threaded parts (threaded-tests.txt),
# so it compiles only the test files that define one of them, and the helper units beside
# them (the files without a test of their own): the other test files would be built for
# nothing. The files are found by the tests they define, not listed, so a new test of a
# threaded part in any file is built there as soon as its name matches a line.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/threaded-tests.txt" kv_threaded_lines REGEX "^[a-z]+ ")
set(kv_threaded_expressions)
foreach(kv_line IN LISTS kv_threaded_lines)
  string(REGEX REPLACE "^[a-z]+ +" "" kv_expression "${kv_line}")
  list(APPEND kv_threaded_expressions "${kv_expression}")
endforeach()
list(JOIN kv_threaded_expressions "|" kv_threaded_regex)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/threaded-tests.txt")

# kv_threaded_only(out files...): of the files, those to compile under KV_TSAN (none where
# no file holds such a test: the program is left out); all of them otherwise.
function(kv_threaded_only out)
  if(NOT KV_TSAN)
    set(${out} "${ARGN}" PARENT_SCOPE)
    return()
  endif()
  set(space "[ \t\r\n]*")
  set(word "[A-Za-z0-9_]+")
  set(kept)
  set(helpers)
  foreach(src IN LISTS ARGN)
    # A test added to the file changes what is kept: the tree configures itself again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    file(READ "${src}" text)
    string(REGEX MATCHALL "TEST(_F|_P)?\\(${space}${word}${space},${space}${word}" tests "${text}")
    if(NOT tests)
      list(APPEND helpers "${src}")
      continue()
    endif()
    foreach(test IN LISTS tests)
      string(REGEX REPLACE "^TEST(_F|_P)?\\(${space}(${word})${space},${space}(${word})$" "\\2.\\3" name "${test}")
      if(name MATCHES "${kv_threaded_regex}")
        list(APPEND kept "${src}")
        break()
      endif()
    endforeach()
  endforeach()
  if(kept)
    list(APPEND kept ${helpers})
  endif()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
