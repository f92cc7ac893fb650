# The install rules (`cmake --install`) and the Debian package (`cpack -G DEB`), with the
# GNU install folders. Every installed file is named once, here, with what the man
# page's FILES section says of it (kv_install_*), so that the page lists what the install
# puts in place. The program finds its parts, the manual and its icon from its own path
# (platform/ProgramParts.h), so their folders relative to bin/ are compiled in. Qt's own
# German texts come from the system's Qt translations (qt6-translations-l10n), so none
# are installed here.
include(GNUInstallDirs)

set(KV_INSTALL_PARTSDIR "lib/karveno")
set(KV_INSTALL_ICONDIR "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
file(RELATIVE_PATH kv_parts_from_program "/${CMAKE_INSTALL_BINDIR}" "/${KV_INSTALL_PARTSDIR}")
file(RELATIVE_PATH kv_docs_from_program "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_DOCDIR}")
file(RELATIVE_PATH kv_icon_from_program "/${CMAKE_INSTALL_BINDIR}" "/${KV_INSTALL_ICONDIR}/karveno.svg")
set_property(SOURCE "${PROJECT_SOURCE_DIR}/platform/ProgramParts.cpp" DIRECTORY "${PROJECT_SOURCE_DIR}/platform"
  APPEND PROPERTY COMPILE_DEFINITIONS "KV_PARTS_FROM_PROGRAM=\"${kv_parts_from_program}\""
                                      "KV_DOCS_FROM_PROGRAM=\"${kv_docs_from_program}\""
                                      "KV_ICON_FROM_PROGRAM=\"${kv_icon_from_program}\"")
# The icon beside the program in the build tree, where the window finds it as well.
get_target_property(kv_program_dir karveno BINARY_DIR)
add_custom_command(OUTPUT "${kv_program_dir}/karveno.svg"
  COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/dist/karveno.svg" "${kv_program_dir}/karveno.svg"
  DEPENDS "${PROJECT_SOURCE_DIR}/dist/karveno.svg" VERBATIM)
add_custom_target(karveno-icon DEPENDS "${kv_program_dir}/karveno.svg")
add_dependencies(karveno karveno-icon)

# The maintainer of the package, its changelog and its copyright file.
set(KV_MAINTAINER "KARVENO maintainers <maintainers@karveno.example>")

# The man page's FILES entries: one "path<TAB>text" line per installed path.
set(kv_man_files "")
function(kv_man_entry path text)
  set(kv_man_files "${kv_man_files}<Präfix>/${path}\t${text}\n" PARENT_SCOPE)
endfunction()
function(kv_install_file kind source dir name text)
  install(${kind} "${source}" DESTINATION "${dir}" RENAME "${name}")
  kv_man_entry("${dir}/${name}" "${text}")
  set(kv_man_files "${kv_man_files}" PARENT_SCOPE)
endfunction()

install(TARGETS karveno RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
kv_man_entry("${CMAKE_INSTALL_BINDIR}/karveno" "Das Programm.")
# The parts, each with what it holds.
set(kv_parts
  "karveno-window|das Fenster (geladen nur, wenn ein Start eines zeigt)"
  "karveno-data|die Datenbankaufgaben (Firebird, ODBC, Import und Export)"
  "karveno-net|Mail und HTTP"
  "karveno-crypto|die Kennwörter, die Signatur der Aktualisierung und die Serienmail"
  "kvsepa|die SEPA-Bibliothek")
set(kv_part_targets)
set(kv_part_texts)
foreach(p IN LISTS kv_parts)
  string(REPLACE "|" ";" p "${p}")
  list(GET p 0 target)
  list(GET p 1 text)
  list(APPEND kv_part_targets ${target})
  list(APPEND kv_part_texts "$<TARGET_FILE_NAME:${target}>, ${text}")
endforeach()
install(TARGETS ${kv_part_targets} LIBRARY DESTINATION "${KV_INSTALL_PARTSDIR}" NAMELINK_SKIP)
list(JOIN kv_part_texts "; " kv_part_texts)
kv_man_entry("${KV_INSTALL_PARTSDIR}/"
  "Die Programmteile: ${kv_part_texts}. Das Programm findet sie über seinen eigenen Pfad; ohne diesen Ordner (im Build-Baum, in einer tragbaren Kopie) liegen sie neben dem Programm.")

kv_install_file(FILES "${PROJECT_SOURCE_DIR}/dist/karveno.desktop" "${CMAKE_INSTALL_DATADIR}/applications"
  karveno.desktop "Der Menüeintrag; er öffnet eine Auftragsdatei, die ihm gegeben wird.")
kv_install_file(FILES "${PROJECT_SOURCE_DIR}/dist/karveno.svg" "${KV_INSTALL_ICONDIR}" karveno.svg
  "Das Programmsymbol, auch das des Fensters.")
kv_install_file(FILES "${PROJECT_SOURCE_DIR}/dist/karveno-mime.xml" "${CMAKE_INSTALL_DATADIR}/mime/packages"
  karveno.xml "Der Dateityp application/x-karveno-job der Auftragsdateien (*.kvc).")

# The man page, from the built program's usage text (dist/make-man-page.py), dated by the
# build (SOURCE_DATE_EPOCH when set), and compressed as installed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
string(TIMESTAMP kv_build_date "%Y-%m-%d" UTC)
string(TIMESTAMP kv_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(KV_MAN_PAGE "${PROJECT_BINARY_DIR}/karveno.1")
kv_man_entry("${CMAKE_INSTALL_MANDIR}/man1/karveno.1.gz" "Diese Seite.")

# The documents.
kv_install_file(FILES "${PROJECT_SOURCE_DIR}/README.md" "${CMAKE_INSTALL_DOCDIR}" README.md "Die Beschreibung.")
# Further documents made by the build (the manual "karveno.pdf", app/CMakeLists.txt) are
# added to the global property KV_INSTALL_DOCS by the target that makes them.
get_property(kv_docs GLOBAL PROPERTY KV_INSTALL_DOCS)
foreach(doc IN LISTS kv_docs)
  get_filename_component(name "${doc}" NAME)
  set(text "Ein bei der Übersetzung gebautes Dokument.")
  if(name STREQUAL "karveno.pdf")
    set(text "Das Handbuch; das Fenster zeigt es unter Hilfe → Handbuch (F1).")
  endif()
  kv_install_file(FILES "${doc}" "${CMAKE_INSTALL_DOCDIR}" "${name}" "${text}")
endforeach()
kv_install_file(FILES "${PROJECT_SOURCE_DIR}/dist/copyright" "${CMAKE_INSTALL_DOCDIR}" copyright
  "Urheber und Lizenz.")
# The Debian changelog of this version.
set(kv_changelog "${PROJECT_BINARY_DIR}/changelog")
file(WRITE "${kv_changelog}.tmp"
  "karveno (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Version ${PROJECT_VERSION}.\n\n -- ${KV_MAINTAINER}  ${kv_changelog_date}\n")
file(COPY_FILE "${kv_changelog}.tmp" "${kv_changelog}" ONLY_IF_DIFFERENT)
add_custom_command(OUTPUT "${kv_changelog}.gz"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/dist/gzip-file.py" "${kv_changelog}" "${kv_changelog}.gz"
  DEPENDS "${kv_changelog}" "${PROJECT_SOURCE_DIR}/dist/gzip-file.py" VERBATIM)
add_custom_target(karveno-changelog ALL DEPENDS "${kv_changelog}.gz")
kv_install_file(FILES "${kv_changelog}.gz" "${CMAKE_INSTALL_DOCDIR}" changelog.gz "Die Änderungen der Versionen.")
kv_install_file(FILES "${PROJECT_SOURCE_DIR}/samples/sample.kvc" "${CMAKE_INSTALL_DOCDIR}/examples" sample.kvc
  "Ein Beispielauftrag (ein Spiegel mit Archivkopien).")
# The example's script runs the program of the install it lies in.
file(RELATIVE_PATH kv_program_from_examples "/${CMAKE_INSTALL_DOCDIR}/examples" "/${CMAKE_INSTALL_BINDIR}/karveno")
file(READ "${PROJECT_SOURCE_DIR}/scripts/run-sample.sh" kv_sample_script)
string(REPLACE "\nINSTALLED_PROGRAM=\"\"\n" "\nINSTALLED_PROGRAM=\"${kv_program_from_examples}\"\n" kv_sample_script
  "${kv_sample_script}")
file(WRITE "${PROJECT_BINARY_DIR}/run-sample.sh.tmp" "${kv_sample_script}")
file(COPY_FILE "${PROJECT_BINARY_DIR}/run-sample.sh.tmp" "${PROJECT_BINARY_DIR}/run-sample.sh" ONLY_IF_DIFFERENT)
kv_install_file(PROGRAMS "${PROJECT_BINARY_DIR}/run-sample.sh" "${CMAKE_INSTALL_DOCDIR}/examples" run-sample.sh
  "Führt den Beispielauftrag mit dem installierten Programm auf einem kleinen Beispielbaum aus.")

# The man page is made last: its FILES section lists the entries above.
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/karveno-man-files.txt" CONTENT "${kv_man_files}")
add_custom_command(OUTPUT "${KV_MAN_PAGE}" "${KV_MAN_PAGE}.gz"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/dist/make-man-page.py" "$<TARGET_FILE:karveno>"
          "${PROJECT_SOURCE_DIR}/dist/karveno.1.in" "${PROJECT_VERSION}" "${kv_build_date}"
          "${PROJECT_BINARY_DIR}/karveno-man-files.txt" "${KV_MAN_PAGE}"
  DEPENDS karveno "${PROJECT_SOURCE_DIR}/dist/make-man-page.py" "${PROJECT_SOURCE_DIR}/dist/gzip-file.py"
          "${PROJECT_SOURCE_DIR}/dist/karveno.1.in" "${PROJECT_BINARY_DIR}/karveno-man-files.txt"
  COMMENT "Making the man page karveno.1 from the usage text" VERBATIM)
add_custom_target(karveno-man-page ALL DEPENDS "${KV_MAN_PAGE}" "${KV_MAN_PAGE}.gz")
install(FILES "${KV_MAN_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# What lintian may say of the package that is as intended, each with its reason. Only a
# package needs it: it is installed into the package's staging folder (CPack, or a
# DESTDIR), never by a plain "cmake --install" into a prefix such as /usr/local.
install(CODE "set(kv_lintian_overrides \"${PROJECT_SOURCE_DIR}/dist/lintian-overrides\")")
install(CODE "set(kv_lintian_dir \"${CMAKE_INSTALL_DATADIR}/lintian/overrides\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/" OR NOT "$ENV{DESTDIR}" STREQUAL "")
    file(INSTALL "${kv_lintian_overrides}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${kv_lintian_dir}" RENAME karveno
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
]])

# Only "cmake --install" writes this list, which the README's removal command reads:
# the package's build installs into its own staging folder and rewrites CMake's
# install_manifest.txt with the package's paths.
install(CODE "set(kv_installed_list \"${PROJECT_BINARY_DIR}/karveno-installed.txt\")")
install(CODE [[
  if(NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/" AND "$ENV{DESTDIR}" STREQUAL "")
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" kv_installed)
    file(WRITE "${kv_installed_list}" "${kv_installed}\n")
  endif()
]])

# The Debian package: its library dependencies are worked out by dpkg-shlibdeps from
# what the program and its parts link; what they load by name is added by hand.
set(CPACK_PACKAGE_NAME "karveno")
set(CPACK_PACKAGE_VENDOR "KARVENO")
set(CPACK_PACKAGE_CONTACT "${KV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kopier- und Synchronisationsaufträge aus einer Auftragsdatei")
# Lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "KARVENO führt Kopier-, Spiegel- und Synchronisationsaufträge aus einer\nAuftragsdatei aus: aus dem Fenster, von der Befehlszeile, zeitgesteuert oder\ndurch Ordnerüberwachung, mit Protokoll, Protokollmail, externen Programmen,\nDatenbankaufgaben und SEPA-Dateien.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The parts are private: no ldconfig trigger for them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Qt's German texts and its SVG plugins (the program loads them by name; the window's
# icon is an SVG), and the ODBC drivers and the Firebird engine a database job may name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6svg6")
# xdg-open opens the folders and documents of the window and of program lines; the
# others serve features a job has to ask for: mount.cifs its share logins and "xmap",
# 7z and ffmpeg the commands "x7zip" and "xFmpg".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-mariadb, libsqliteodbc, tdsodbc, firebird3.0-server-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cifs-utils, p7zip-full, ffmpeg")
include(CPack)
