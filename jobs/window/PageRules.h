#pragma once
// The rules of the option pages: copy modes that exclude each other, options that
// switch others on or off, the mode panel, the grouping and unit captions, the
// expanded paths in hints and display fields, and the buttons that fill fields.
//
// The rules hang on the options' change events (AttachPageRules), so they hold however
// a value changes: an editor, a switch, a preset or a job load. Each handler changes
// only other options and ends with FormChange; none of them saves. The handlers that
// belong to a mouse click or a button (OptGrpPfadClick, OptArchivMouseUp, the folder
// and file buttons, ...) are called by the window.
#include <string>

#include "jobs/state/AppState.h"

namespace kv {

// Subscribes every rule to its options and plugs the grouping rule, the AXX caption,
// the button-edit hints and the job selector into the session's hooks; then shows the
// current state (mode panel, captions, hints) without marking the job as changed.
// A second call does nothing.
void AttachPageRules(AppState& app);

// ---- rules between options (each ends as the table of the option pages says) ----
void OptAbgleichChange(AppState& app);
void OptSyncChange(AppState& app);
void OptMoveChange(AppState& app);
void OptDeleteChange(AppState& app);
void OptDelete2Change(AppState& app);
void OptSubPfadChange(AppState& app);
void OptOnePfadChange(AppState& app);
void OptQuelPfadChange(AppState& app);
void OptQuellAllChange(AppState& app);
void OptZielAllChange(AppState& app);
void OptAlterChange(AppState& app);
void OptNeuerChange(AppState& app);
void OptDirIncludeChange(AppState& app);
void OptDirExcludeChange(AppState& app);
// sender: OptSqlQuery, OptSqlQueryZeilen, OptSqlScript, OptSqlScriptZeilen, OptSQLImportDatei.
void OptsqlQueryPropertiesChange(AppState& app, const Option& sender);
void OptUpdatePropertiesChange(AppState& app);
void OptGrpPfadPropertiesChange(AppState& app);
// sender: VonGroesse, BisGroesse, ZielMax, ZielBlock.
void VonGroesseChange(AppState& app, Option& sender);
void OptZeiteinheitChange(AppState& app);
void OptTestChange(AppState& app);
// The version-mirror rule (OptVersAbgleich).
void OptVersAbgleichPropertiesEditValueChanged(AppState& app);
void AXXPropertiesChange(AppState& app);
void JobCountPlusPropertiesChange(AppState& app);
void JMLGPropertiesChange(AppState& app);
void ProgStartzeitChange(AppState& app);

// ---- click handlers ----
// A click on OptGrpPfad: the grouping mode steps on (0..3) and the box follows it.
// The window calls this instead of toggling the box.
void OptGrpPfadClick(AppState& app);
// After a click on OptArchiv, OptVersion or OptArchiv2: a checked archive or version
// box without its folder is unchecked again with a note.
void OptArchivMouseUp(AppState& app);
// The toolbar button "Anzeigeeinheit": seconds -> minutes -> hours -> seconds.
void ChangeEinheitClick(AppState& app);
// Right-click on a switch box (ProgZeitsteuerung, JobZeitsteuerung, OptFreigabe,
// OptMonat, OptArchivBit): every item of its check list takes the box's state.
void SwitchBoxContextPopup(AppState& app, const std::string& box);
// "+" checks, "-" unchecks, "#" grays (where allowed); these three keys are consumed
// (true), every other key passes on.
bool CheckboxKeyPress(Option& box, char key);

// ---- paths shown expanded ----
// The change handler of the path or text field (SuchPfad, ZielPfad, ArchivPfad,
// ArchivPfad2, VersionPfad, SuchDatei, FilterDatei, LogPfad, LogDatei, LogBetreff,
// SqlTableName, sqlExpReportName, OptSqlMatchNamen); false for another name.
bool PathFieldChange(AppState& app, const std::string& field);
// Every button edit's change handler once, so that all hints show the expansion.
void RefreshButtonEditHints(AppState& app);

// ---- buttons that fill fields ----
// Folder buttons of SuchPfad, ZielPfad, ArchivPfad, ArchivPfad2, VersionPfad, LogPfad:
// the folder browser at the field's text; the field takes the chosen folder.
void FolderButtonClick(AppState& app, const std::string& field);
// The same for EditExcludeDir; the folder is then inserted into the folder list
// after the selected entry, checked.
void EditExcludeDirButtonClick(AppState& app);
// Files chosen for SuchDatei (Yes: names and their folder into SuchPfad; No: "*" + the
// extensions) and FilterDatei (Yes: names; No: extensions).
void SuchDateiButtonClick(AppState& app);
void FilterDateiButtonClick(AppState& app);
// Label or serial number of the volume of the expanded SuchPfad (Q) or ZielPfad (Z).
void Opt_QLW_LabelPropertiesButtonClick(AppState& app);
void Opt_QLW_SerialPropertiesButtonClick(AppState& app);
void Opt_ZLW_LabelPropertiesButtonClick(AppState& app);
void Opt_ZLW_SerialPropertiesButtonClick(AppState& app);
// The source login copied to the other program-wide (X...) or job (J...) logins.
void XUSRCOPYButtonClick(AppState& app);
void AUSRCOPYButtonClick(AppState& app);
// The attachment boxes of the HTML export: checking one unchecks the other five.
void OptHtmlExtDatei1PropertiesChange(AppState& app, Option& box);
// The agent field's hint: the full agent of a letter, "Standard Agent" when empty.
void OptUserAgentPropertiesChange(AppState& app);
// The label "[Agent]": empty, "E", "C", "F", "I", empty; any other text stays.
void OptUserAgentSubLabelClick(AppState& app);
// The label "[Passwort]": the login passwords are shown or masked.
void XAMPSubLabelClick(AppState& app);
// Source and target folder trade their texts.
void SwitchQZClick(AppState& app);
// The single start chosen by the user: marks it (the release check passes) and starts
// only the selected job.
void SelectStartClick(AppState& app);

// ---- texts ----
std::string GrpPfadCaption(int mode);
std::string UpdateCaption(CheckState state);
// "Sekunde", "Minute ", "Stunde " by the state of OptZeiteinheit.
std::string RateUnitText(CheckState state);
// Hint of a block-size display: its help text, then the value x 1000 in MB, GB and TB.
std::string BlockSizeHint(const std::string& helpText, long long value);

}  // namespace kv
