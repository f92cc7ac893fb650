// "Mail/Login": the logins of the folders (for all jobs and for this job), then the
// protocol mail: server and login, sender, recipients, when it is sent.
#include "app/forms/PageForm.h"

namespace kv {

// Lays out the login grids and the mail settings of one page as data; nothing is read or stored
// here. Grid cells and headings are matched by position alone: the third row of the job's grid,
// {"JAV", "JAVU", "JAVP"}, stands beside the third row heading, "Versionsordner", with "JAVP" in
// the "Passwort" column. A row or heading moved on its own would therefore mislabel a login.
// Groups that pass no column go to the left of the page, the last two pass 1.
PageForm MailLoginForm() {
  // Both grids copy this one list, so a change here relabels both.
  const std::vector<std::string> loginColumns = {"Anmeldung erforderlich", "Benutzer", "Passwort"};
  return {"Mail/Login",
          {
              Grid("Anmeldung für alle Aufträge", loginColumns,
                   {"Quellordner", "Zielordner", "Versionsordner", "Archivordner", "Programme"},
                   {{"XAQ", "XAQU", "XAQP"},
                    {"XAZ", "XAZU", "XAZP"},
                    {"XAV", "XAVU", "XAVP"},
                    {"XAA", "XAAU", "XAAP"},
                    {"XAP", "XAPU", "XAPP"}}),
              Framed("", {{"@XUSRCOPY"}}),
              Grid("Anmeldung für diesen Auftrag", loginColumns,
                   {"Quellordner", "Zielordner", "Versionsordner", "Archivordner"},
                   {{"JAQ", "JAQU", "JAQP"}, {"JAZ", "JAZU", "JAZP"}, {"JAV", "JAVU", "JAVP"}, {"JAA", "JAAU", "JAAP"}}),
              Framed("", {{"@AUSRCOPY"}}),
              Framed("Protokoll per E-Mail: dieser Auftrag", {{"JMP"}, {"JME1"}, {"JMB1"}, {"JMLG"}}),
              Headed("XMP", "für alle Aufträge",
                     {{"XMS"},
                      {"XMSI", "XMSP"},
                      {"XAM", "XAMTLS"},
                      {"XAMU"},
                      {"XAMP"},
                      {"XME0"},
                      {"XME1"},
                      {"XME2"},
                      {"XME3"},
                      {"XME4"},
                      {"@MailSenden", "@OptMailLoad", "@OptMailSave"}},
                     1),
              Framed("Absender und Empfänger",
                     {{"XMVN"}, {"XMVA"}, {"XMAN"}, {"XMAA"}, {"XMCN"}, {"XMCA"}, {"XMBA"}, {"XMB2"}},
                     1),
          }};
}

}  // namespace kv
