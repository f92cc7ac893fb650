#pragma once
// The toolbar buttons "Mail-Einstellungen aus Datei lesen" and "Mail-Einstellungen in
// Datei speichern": the 21 mail settings in a "*.KVCM" file (section "mail"; the
// password protected, never in clear).
#include "jobs/state/AppState.h"

namespace kv {

inline constexpr const char* kMailSettingsFilter =
    "KARVENO Mail-Konfiguration|*.KVCM|Alle Dateien (nicht empfohlen)|*.*";

void OptMailLoadClick(AppState& app);
void OptMailSaveClick(AppState& app);

}  // namespace kv
