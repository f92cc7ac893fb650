// "Html": the query, the download and the export of a job's web part, each with what
// it needs and the button that does it now, then the proxy and the page login. The
// browser follows.
#include "app/forms/PageForm.h"

namespace kv {

PageForm HtmlForm() {
  return {"Html",
          {
              Framed("Abfrage", {{"OptHtmlSelect"}, {"htmlUrl"}, {"htmlPar"}, {"htmlKeyWord"}, {"@htmlSelect"}}),
              Framed("Download",
                     {{"OptHtmlDownload"}, {"OptUserAgent"}, {"OptHtmlTimeout1", "OptHtmlTimeout2"}, {"@HtmlDownload"}}),
              Framed("Export", {{"OptHtmlExport"}, {"htmlExpFolder"}, {"htmlExpFile"}, {"@htmlExport"}}, 1),
              Grid("Als Anhang der Protokoll-Mail", {"Datei 0", "Datei 1", "Datei 2", "Datei 3", "Datei 4", "Datei 5"},
                   {"Exportierte Datei"},
                   {{"OptHtmlExtDatei1", "OptHtmlExtDatei2", "OptHtmlExtDatei3", "OptHtmlExtDatei4",
                     "OptHtmlExtDatei5", "OptHtmlExtDatei6"}},
                   1),
              Framed("Proxy", {{"OptHTMLproxy"}}, 1),
              Framed("Webseitenanmeldung (nicht implementiert)", {{"htmlUser"}, {"htmlPass"}}, 1),
          }};
}

}  // namespace kv
