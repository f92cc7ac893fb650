#pragma once
// The toolbar buttons "Mail-Einstellungen aus Datei lesen" and "Mail-Einstellungen in
// Datei speichern": the 21 mail settings in a "*.KVCM" file (section "mail"; the
// password protected, never in clear).
namespace kv {

class RunContext;

inline constexpr const char* kMailSettingsFilter =
    "KARVENO Mail-Konfiguration|*.KVCM|Alle Dateien (nicht empfohlen)|*.*";

void OptMailLoadClick(RunContext& run);
void OptMailSaveClick(RunContext& run);

}  // namespace kv
