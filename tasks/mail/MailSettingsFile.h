#pragma once
// The toolbar buttons "Mail-Einstellungen aus Datei lesen" and "Mail-Einstellungen in
// Datei speichern": the 21 mail settings in a "*.KVCM" file (section "mail"; the
// password protected, never in clear).
#include "jobs/state/RunState.h"

namespace kv {

inline constexpr const char* kMailSettingsFilter =
    "KARVENO Mail-Konfiguration|*.KVCM|Alle Dateien (nicht empfohlen)|*.*";

void OptMailLoadClick(RunState& app);
void OptMailSaveClick(RunState& app);

}  // namespace kv
