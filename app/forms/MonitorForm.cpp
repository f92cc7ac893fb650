// "Monitor": the folder monitor of a job: switched on, what it watches, which events
// start the job.
#include "app/forms/PageForm.h"

namespace kv {

PageForm MonitorForm() {
  return {"Monitor",
          {
              Headed("optFolderMon1", "Auftrag starten bei Änderungen im Quellordner",
                     {{"optFolderMon2"}, {"optFolderMon3"}, {"OptFolderMonWait"}, {"optFolderMonStartAll"}, {"optFolderMonLog"}}),
              Headed("OptFolderMonDoNew", "Ordner/Datei-Eintrag neu angelegt wird",
                     {{"OptFolderMonDoChanged"}, {"OptFolderMonDoDeleted"}}),
              Headed("OptFolderMonFileName", "Änderung der Dateinamen",
                     {{"optFolderMonDirName"},
                      {"optFolderMonAttr"},
                      {"optFolderMonSize"},
                      {"optFolderMonSecurityAttr"},
                      {"optFolderMonCreationTime"},
                      {"optFolderMonLastWriteTime"},
                      {"optFolderMonLastAccessTime"}},
                     1),
          }};
}

}  // namespace kv
