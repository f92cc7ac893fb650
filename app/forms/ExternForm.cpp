// "Extern": one group per point of the run where a program can run: before and after
// all jobs on the left, on the right the job's points on tabs of their own in the order
// of the run (before the job, before and after each file, after the job). Every group
// reads program, parameters, protocol, then the wait ("Auf Programmende [x] [30] Sek.
// warten und es dann [x] beenden").
#include "app/forms/PageForm.h"

namespace kv {

namespace {

constexpr const char* kBeforeFileNote =
    "Der Aufruf erfolgt nur bei Dateien die kopiert oder gelöscht werden sollen und nicht bei Dateien die "
    "übersprungen werden.";
constexpr const char* kAfterFileNote =
    "Der Aufruf erfolgt nur bei Dateien die kopiert oder gelöscht wurden und nicht bei Dateien die übersprungen "
    "wurden.";

}  // namespace

PageForm ExternForm() {
  return {"Extern",
          {
              Headed("XPV", "", {{"XPRV"}, {"XPAV"}, {"XPLV"}}),
              Headed("XPN", "", {{"XPRN"}, {"XPAN"}, {"XPLN"}}),
              Framed("Vor und nach allen Aufträgen", {{"XPW", "XPZ>", "XPX"}, {"XPF"}, {"XPAllways"}}),
              Framed("Externe Protokolle", {{"OptProtFind"}, {"OptProtFindText"}}),
              Framed("Anhänge der Protokoll-Mail",
                     {{"XMA1", "XMAF"}, {"XMAD", "XMAD1"}, {"XMAD2", "XMAD3"}, {"XMAD4", "XMAD5"}}),
              OnTab("vor dem Auftrag", Headed("APV", "",
                     {{"APRV"}, {"APAV"}, {"APLV"}, {"APW1", "APZ1>", "APX1"}, {"APW2", "APZ2>"}}, 1)),
              OnTab("vor jeder Datei",
                    Headed("APVD1", kBeforeFileNote, {{"APVDPR"}, {"APVDPP"}, {"APVDPL"}, {"APVDW", "APVDZ>", "APVDX"}}, 1)),
              OnTab("nach jeder Datei",
                    Headed("APND1", kAfterFileNote, {{"APNDPR"}, {"APNDPP"}, {"APNDPL"}, {"APNDW", "APNDZ>", "APNDX"}}, 1)),
              OnTab("nach dem Auftrag", Headed("APN", "",
                     {{"APRN"}, {"APAN"}, {"APLN"}, {"APW", "APZ>", "APX"}, {"APN2"}, {"APN3"}}, 1)),
              Framed("Auftrag", {{"APF"}, {"AXX"}, {"OptWindows"}}, 1),
              Framed("Infotexte", {{"xInfo1", "xInfo2"}, {"xInfo3", "xInfo4"}, {"xInfo5"}}, 1),
          }};
}

}  // namespace kv
