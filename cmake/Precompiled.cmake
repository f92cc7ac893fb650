# Precompiled headers: the standard, Qt and GoogleTest headers that most units of a
# target include are parsed once per target instead of once per unit (most of the time
# of an unoptimised sanitizer build goes into parsing them).
#
# kv_precompile(<target> [QT_WIDGETS] [GTEST])
#   every target gets the standard and system headers; QT_WIDGETS adds the widgets the
#   window parts use, GTEST GoogleTest and GoogleMock.
# On by default in unoptimised builds (the sanitizer builds of the tests), where parsing
# is most of a unit's time. Optimised builds leave them off: there GCC 12 reports its own
# false positives inside libstdc++'s string code through a precompiled header
# (-Wstringop-overflow), which it keeps quiet when the header is included the usual way.
# KV_PCH=OFF also checks that every unit includes what it uses.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(kv_pch_default ON)
else()
  set(kv_pch_default OFF)
endif()
option(KV_PCH "Precompile the headers most units include" ${kv_pch_default})
if(KV_PCH)
  target_compile_options(kv_options INTERFACE -fPIC)
endif()

set(KV_PCH_STD
  <algorithm> <array> <atomic> <cerrno> <chrono> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set>
  <sstream> <stdexcept> <string> <string_view> <thread> <utility> <vector>
  <fcntl.h> <sys/stat.h> <unistd.h>)
set(KV_PCH_QT_WIDGETS
  <QAction> <QApplication> <QCheckBox> <QHBoxLayout> <QLabel> <QLineEdit> <QObject>
  <QPlainTextEdit> <QPushButton> <QString> <QTabWidget> <QTimer> <QVBoxLayout> <QWidget>)
set(KV_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# One precompiled header per kind is made, by a holder target of its own, and every target
# of that kind reuses it: each is a hundred megabytes or more in a sanitizer build, and a
# tree with one per target took four gigabytes. GCC takes a header only where the code
# generation options are those it was made with: with precompiled headers every unit is
# position-independent (Qt's and the modules' are anyway), and a shared library, whose
# symbols are hidden, makes its own.
function(kv_precompile target)
  if(NOT KV_PCH)
    return()
  endif()
  cmake_parse_arguments(P "QT_WIDGETS;GTEST" "" "" ${ARGN})
  set(headers ${KV_PCH_STD})
  set(kind std)
  set(deps kv_options)
  if(P_QT_WIDGETS)
    list(APPEND headers ${KV_PCH_QT_WIDGETS})
    string(APPEND kind _qt)
    list(APPEND deps Qt6::Widgets)
  endif()
  if(P_GTEST)
    list(APPEND headers ${KV_PCH_GTEST})
    string(APPEND kind _gtest)
    list(APPEND deps GTest::gtest GTest::gmock)
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  set(holder kv_pch_${kind})
  if(NOT TARGET ${holder})
    set(stub "${PROJECT_BINARY_DIR}/${holder}.cpp")
    file(WRITE "${stub}" "// holds the precompiled header that its kind's targets reuse\n")
    add_library(${holder} OBJECT "${stub}")
    target_link_libraries(${holder} PRIVATE ${deps})
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
