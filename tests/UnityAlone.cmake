# Test files whose helpers carry names that other test files of their program use too
# (kCases, ReadAll, Stamp, ...): a KV_UNITY build compiles each of them on its own.
set(kv_unity_alone
  data/FirebirdEmbeddedTest.cpp
  data/ExportReadBackTest.cpp
  app/WindowMonitorTestBoxTest.cpp
  data/InternalCommandsTest.cpp
  data/ExportValuesTest.cpp
  data/ExportLoadBackTest.cpp
  app/WindowKeepsChangesTest.cpp
  app/WindowHintsTest.cpp
)
list(TRANSFORM kv_unity_alone PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
set_source_files_properties(${kv_unity_alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
