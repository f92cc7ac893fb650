// "Planung": the program's schedule and the job's schedule as two groups, then the
// job's release window, its counter, the archive-bit plan and the status reports.
#include "app/forms/PageForm.h"

namespace kv {

// Lays out the page in two columns by the last argument of each group: the program's schedule,
// "OptFreigabe", the counter and the status reports keep the default 0, while the job's schedule,
// "OptMonat" and "OptArchivBit" pass 1. The list alternates between the columns, so neighbours in
// the code stand in different columns on the page.
PageForm PlanungForm() {
  // In {"JobLastDate", "JobLastTime~"} the "~" hides the caption of the time, so one caption
  // covers both; FormControlName drops the mark to get "JobLastTime". Pairs without it, such as
  // "JobStartzeit" and "JobStartzeit2", show both captions. A title box such as "OptMonat" already
  // counts as named, so it must not appear in a row as well.
  return {"Planung",
          {
              Framed("Programm - Zeitplanung", {{"ProgZeitsteuerung"},
                                                {"ProgWochentag"},
                                                {"ProgStartzeit", "Progstartzeit2"},
                                                {"ProgStartdatum", "ProgStopDatum"},
                                                {"ProgLastDate", "ProgLastTime~"},
                                                {"ProgNextDate", "ProgNextTime~"},
                                                {"ProgRetry"},
                                                {"OptProgAuto", "OptProgAutoTime"}}),
              Framed("Auftrag - Zeitplanung", {{"JobZeitsteuerung"},
                                               {"JobWochentag"},
                                               {"JobStartzeit", "JobStartzeit2"},
                                               {"JobStartdatum", "JobStopDatum"},
                                               {"JobLastDate", "JobLastTime~"},
                                               {"JobNextDate", "JobNextTime~"},
                                               {"JobRetry"}},
                     1),
              Headed("OptFreigabe", "", {{"FreigabeVon", "FreigabeBis"}, {"FreigabeWochentag"}}),
              Headed("OptMonat", "", {{"OptMonatFreigabe"}, {"OptFreigabeTag"}, {"OptFreigabeTagNr"}}, 1),
              Framed("Auftragszähler",
                     {{"JobCounter", "JobCountPlus"}, {"JobCountMin", "JobCountMax"}, {"JobCountLoop", "JobCountHalt"}}),
              Headed("OptArchivBit", "", {{"OptArchivBitWTVoll"}}, 1),
              Framed("Statusmeldungen", {{"ProgDashboard"},
                                         {"ProgDashboardServer"},
                                         {"ProgDashboardProxy"},
                                         {"ProgDashboardModul", "ProgDashboardTyp"},
                                         {"ProgDashboardTimeout"}}),
          }};
}

}  // namespace kv
