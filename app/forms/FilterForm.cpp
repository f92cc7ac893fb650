// "Filter": the folder list (built by the window) and how it is used, then the volume
// checks of source and target.
#include "app/forms/PageForm.h"

namespace kv {

PageForm FilterForm() {
  return {"Filter",
          {
              Framed("Ordnerliste verwenden", {{"OptDirInclude", "OptDirExclude"}}),
              Framed("Laufwerke prüfen", {{"Opt_QLW_Label", "Opt_QLW_Serial"}, {"Opt_ZLW_Label", "Opt_ZLW_Serial"}}, 1),
          }};
}

}  // namespace kv
