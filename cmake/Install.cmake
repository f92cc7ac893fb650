# The install rules (`cmake --install`) and the Debian package (`cpack -G DEB`), with the
# GNU install folders:
#   bin/karveno                               the program
#   lib/karveno/                              its parts: the window, data and net modules, libkvsepa.so
#   share/applications/karveno.desktop        the menu entry, with
#   share/icons/hicolor/scalable/apps/karveno.svg
#   share/man/man1/karveno.1                  made from the program's usage text
#   share/doc/karveno/                        README, the manual, the sample job
# The program finds its parts and the manual from its own path (platform/ProgramParts.h),
# so the folders of the parts and of the documents relative to bin/ are compiled in. Qt's own German texts come from the
# system's Qt translations (qt6-translations-l10n), so none are installed here.
include(GNUInstallDirs)

set(KV_INSTALL_PARTSDIR "lib/karveno")
file(RELATIVE_PATH kv_parts_from_program "/${CMAKE_INSTALL_BINDIR}" "/${KV_INSTALL_PARTSDIR}")
file(RELATIVE_PATH kv_docs_from_program "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_DOCDIR}")
set_property(SOURCE "${PROJECT_SOURCE_DIR}/platform/ProgramParts.cpp" DIRECTORY "${PROJECT_SOURCE_DIR}/platform"
  APPEND PROPERTY COMPILE_DEFINITIONS "KV_PARTS_FROM_PROGRAM=\"${kv_parts_from_program}\""
                                      "KV_DOCS_FROM_PROGRAM=\"${kv_docs_from_program}\"")

# The man page, from the built program's usage text (dist/make-man-page.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KV_MAN_PAGE "${PROJECT_BINARY_DIR}/karveno.1")
add_custom_command(OUTPUT "${KV_MAN_PAGE}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/dist/make-man-page.py" "$<TARGET_FILE:karveno>"
          "${PROJECT_SOURCE_DIR}/dist/karveno.1.in" "${PROJECT_VERSION}" "${KV_MAN_PAGE}"
  DEPENDS karveno "${PROJECT_SOURCE_DIR}/dist/make-man-page.py" "${PROJECT_SOURCE_DIR}/dist/karveno.1.in"
  COMMENT "Making the man page karveno.1 from the usage text" VERBATIM)
add_custom_target(karveno-man-page ALL DEPENDS "${KV_MAN_PAGE}")

install(TARGETS karveno RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS karveno-window karveno-data karveno-net karveno-crypto kvsepa LIBRARY DESTINATION "${KV_INSTALL_PARTSDIR}" NAMELINK_SKIP)
install(FILES "${PROJECT_SOURCE_DIR}/dist/karveno.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/dist/karveno.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${KV_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/samples/sample.kvc" DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")
install(PROGRAMS "${PROJECT_SOURCE_DIR}/scripts/run-sample.sh" DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")
# Further documents made by the build (the manual "karveno.pdf", app/CMakeLists.txt) are
# added to the global property KV_INSTALL_DOCS by the target that makes them.
get_property(kv_docs GLOBAL PROPERTY KV_INSTALL_DOCS)
foreach(doc IN LISTS kv_docs)
  install(FILES "${doc}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endforeach()

# The Debian package: its library dependencies are worked out by dpkg-shlibdeps from
# what the program and its parts link; what they load by name is added by hand.
set(CPACK_PACKAGE_NAME "karveno")
set(CPACK_PACKAGE_VENDOR "KARVENO")
set(CPACK_PACKAGE_CONTACT "KARVENO <karveno@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kopier- und Synchronisationsaufträge aus einer Auftragsdatei")
set(CPACK_PACKAGE_DESCRIPTION
  "KARVENO führt Kopier-, Spiegel- und Synchronisationsaufträge aus einer Auftragsdatei\naus: aus dem Fenster, von der Befehlszeile, zeitgesteuert oder durch Ordnerüberwachung,\nmit Protokoll, Protokollmail, externen Programmen, Datenbankaufgaben und SEPA-Dateien.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts (the program loads them by name), and the ODBC drivers and the
# Firebird engine a database job may name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-mariadb, libsqliteodbc, tdsodbc, firebird3.0-server-core")
include(CPack)
