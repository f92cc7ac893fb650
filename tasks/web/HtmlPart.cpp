/*
 * Carries out the three HTML steps of a job: querying a page, downloading a file and exporting the
 * page. JobHtmlRun runs the chosen steps in that order, and the button handlers start one alone.
 * The query and the export are linked through browser_: the query puts the decoded page there and
 * the export writes it to a file, while the download goes straight from the server to disk. Each
 * step logs through its own StepLog, which also counts and reports failures, and takes its
 * settings from the run's fields. Exceptions inside a step's work are turned into logged failures.
 */
#include "tasks/web/HtmlPart.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/Counters.h"
#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Trace.h"
#include "foundation/net/HttpClient.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "foundation/BrowserAgents.h"
#include "jobs/options/AttachmentSlots.h"
#include "tasks/web/HtmlProxy.h"
#include "tasks/web/RequestFailure.h"

namespace kv {
namespace {

constexpr const char* kQueryPrefix = "HTML-Abfrage : ";
constexpr const char* kDownloadPrefix = "HTML-Download : ";
constexpr const char* kExportPrefix = "HTML-Export : ";
constexpr const char* kPasswordMask = "********";
constexpr int kDownloadRedirects = 35;

// The log of one step: the stamp is taken when the step starts and again just before
// its request is sent.
class StepLog {
 public:
  StepLog(RunContext& run, const char* prefix) : run_(run), prefix_(prefix) { Stamp(); }
  void Stamp() { stamp_ = DateTimeStampText(Now()); }
  // Lines carry the time of the last Stamp, not the time they are written, so all lines between
  // two stamps show the same time.
  void Line(const std::string& text) { MemoAdd(run_.Log().dxMemoHtml, stamp_ + " - " + prefix_ + text); }
  // A failure: counted, logged and reported.
  void Fail(const std::string& text) {
    run_.Errors().Count(ErrorKind::Html);
    Line(text);
    (void)run_.ReportError(prefix_ + text);
  }

 private:
  RunContext& run_;
  std::string prefix_;
  std::string stamp_;
};

bool HasScheme(const std::string& address) { return address.find("://") != std::string::npos; }

// The lock and the hourglass of a step started by its button outside a run.
class ButtonScope {
 public:
  // Inside a run this does nothing. Whether it acts is decided once, here, so that the destructor
  // undoes exactly what was done even if RunActive changes in the meantime.
  explicit ButtonScope(RunContext& run) : run_(run), outside_(!run.Session().RunActive) {
    if (!outside_) return;
    run_.ResetErrorCounters();
    run_.Commands().LockControls();
    CursorHourglassSave();
  }
  ~ButtonScope() {
    if (!outside_) return;
    run_.Commands().UnlockControls();
    CursorRestore();
  }
  // A copy would unlock the controls and restore the cursor a second time.
  ButtonScope(const ButtonScope&) = delete;
  ButtonScope& operator=(const ButtonScope&) = delete;

 private:
  RunContext& run_;
  bool outside_;
};

// The callbacks keep a pointer to run, so the options must not be used after the run has ended.
net::HttpOptions RequestOptions(RunContext& run) {
  net::HttpOptions o;
  o.connectTimeoutMs = static_cast<long>(run.Value("OptHtmlTimeout1")) * 1000;
  o.readTimeoutMs = static_cast<long>(run.Value("OptHtmlTimeout2")) * 1000;
  o.caFile = run.CaFile();
  // HttpWork: a body of known length moves the copy bar in percent; pending messages
  // keep the window alive while the transfer waits, and the halt action or a termination
  // signal ends it at once.
  RunContext* e = &run;
  // Shared because the callback outlives this function and may be copied. It starts at 0, so the
  // bar is first drawn when the transfer reaches one percent.
  auto lastShown = std::make_shared<std::int64_t>(0);
  o.progress = [e, lastShown](std::int64_t received, std::int64_t total) {
    if (total > 0) {
      const std::int64_t percent = received * 100 / total;
      // Redraws only when the whole percentage changes: 512 of 2048 bytes is 25, and the bar then
      // rests until 26 is reached.
      if (percent != *lastShown) {
        *lastShown = percent;
        e->ShowCopyBar(percent, 100);
        e->Host().RefreshRunDisplay();
      }
    }
    // Stopping is left to o.halted below; this callback only shows the progress.
    return true;
  };
  o.pump = [] { ProcessMessages(); };
  o.halted = [e] { return e->HaltRequested(); };
  return o;
}

// Without a question mark find gives npos and the whole address is returned; AfterQuestionMark
// does the same in that case.
std::string BeforeQuestionMark(const std::string& address) { return address.substr(0, address.find('?')); }
std::string AfterQuestionMark(const std::string& address) {
  const auto q = address.find('?');
  return q == std::string::npos ? address : address.substr(q + 1);
}

// The query's failure text with the address and the proxy below it; a login is never
// shown, only that one is set.
std::string FramedQueryFailure(const std::string& failure, const std::string& address,
                               const HtmlProxySetting& proxy) {
  // An unset user or password stays empty in the text, so the mask also tells that one is set.
  // Without a proxy host the port is shown as 0.
  const net::HttpProxy& p = proxy.proxy;
  return "v.id.http " + failure + kCRLF + "Webserver : " + BeforeQuestionMark(address) + kCRLF +
         "Parameter : " + AfterQuestionMark(address) + kCRLF + "ProxyUser : " + (p.user.empty() ? "" : kPasswordMask) +
         kCRLF + "ProxyPass : " + (p.password.empty() ? "" : kPasswordMask) + kCRLF + "ProxyHost : " + p.host + kCRLF +
         "ProxyPort : " + std::to_string(p.host.empty() ? 0 : p.port) + kCRLF;
}

// The host and port part of the proxy field for the log, without a login that was
// written into it by mistake ("user:password@host:port").
std::string ProxyForLog(const HtmlProxySetting& proxy) {
  // The last "@" counts, since a password may contain one itself: "user:a@b@host:8080" is logged
  // as "host:8080".
  const auto at = proxy.hostPart.rfind('@');
  return at == std::string::npos ? proxy.hostPart : proxy.hostPart.substr(at + 1);
}

std::string DateTimeText(TDateTime dt) {
  return FormatDateTime(Locale().ShortDateFormat + " " + Locale().LongTimeFormat, dt);
}

}  // namespace

void HtmlPart::JobHtmlRun(RunContext& run) {
  // A reference, so the checks between the steps see a break that was set while a step was
  // running.
  const RunFlags& flags = run.Flags();
  if (run.HaltRequested() || flags.kvnBreak) return;
  const bool query = run.Checked("OptHtmlSelect");
  const bool download = run.Checked("OptHtmlDownload");
  const bool exportPage = run.Checked("OptHtmlExport");
  if (!query && !download && !exportPage) return;
  MemoAdd(run.Log().dxMemoHtml, "[ Auftrag : " + run.Expand(run.Session().EditJob) + " ]");
  // The query must run before the export, which writes the page the query left in browser_.
  if (query) htmlSelectPropertiesButtonClick(run);
  if (run.HaltRequested() || flags.kvnBreak) return;
  if (download) HtmlDownloadPropertiesButtonClick(run);
  if (run.HaltRequested() || flags.kvnBreak) return;
  if (exportPage) htmlExportPropertiesButtonClick(run);
}

void HtmlPart::htmlSelectPropertiesButtonClick(RunContext& run) {
  ButtonScope scope(run);
  Query(run);
}

void HtmlPart::HtmlDownloadPropertiesButtonClick(RunContext& run) {
  ButtonScope scope(run);
  Download(run);
}

void HtmlPart::Query(RunContext& run) {
  StepLog log(run, kQueryPrefix);
  // Cleared before anything can fail, so that after a failed query the export finds no page
  // instead of an older one.
  browser_->Clear();
  const std::string url = Trim(run.Text("htmlUrl"));
  if (url.empty()) {
    log.Fail("Fehler: keine URL angegeben");
    return;
  }
  try {
    std::string params = Trim(run.ExpandAt(Trim(run.Text("htmlPar")), Now()));
    // The user may leave out the question mark: "a=1" is sent as "?a=1", and empty parameters add
    // nothing.
    if (!params.empty() && params[0] != '?') params = "?" + params;
    std::string address = url + params;
    if (!HasScheme(address)) address = "https://" + address;
    const HtmlProxySetting proxy = ParseQueryProxy(run.Text("OptHTMLproxy"));
    log.Line("Proxy : " + ProxyForLog(proxy));
    log.Line("starten : " + net::MaskUrlCredentials(address));
    // The lines above show when the step began; those that follow show when the request was sent.
    log.Stamp();

    net::HttpOptions o = RequestOptions(run);
    o.maxRedirects = 0;  // a redirect answer is a failure with its status
    o.userAgent = ProgramUserAgent();
    o.proxy = proxy.proxy;
    auto r = net::HttpClient(o).Get(address);
    // The log and the error report get the failure text with address and proxy; the trace below
    // gets only the plain status text.
    const std::string result = r.ok() ? "200" : FramedQueryFailure(RequestFailureText(r.status()), address, proxy);
    DebugTrace("idhttp Result = " + (r.ok() ? result : r.status().text));
    if (!r.ok()) {
      log.Fail("Fehler: " + result);
      return;
    }
    const std::string page = DecodePage(r->body, r->contentType);
    browser_->ShowPage(page);
    log.Line("200 OK");
    const std::string keyword = run.Text("htmlKeyWord");
    // A blank keyword means that no search is wanted, and the query has then succeeded.
    if (Trim(keyword).empty()) return;
    log.Line("KeyWord: " + keyword + " suchen");
    // The keyword is searched for in the decoded page exactly as entered, with its outer blanks
    // and its upper and lower case.
    if (Trim(page).empty() || page.find(keyword) == std::string::npos)
      log.Fail("Fehler: KeyWord: " + keyword + " nicht gefunden");
    else
      log.Line("KeyWord: " + keyword + " gefunden");
  } catch (const std::exception& e) {
    // Keeps an exception, for example from expanding a field, from leaving the step and ending the
    // steps after it.
    log.Fail(std::string("Fehler: ") + e.what());
  }
}

void HtmlPart::Download(RunContext& run) {
  StepLog log(run, kDownloadPrefix);
  const std::string url = Trim(run.Text("htmlUrl"));
  if (url.empty()) {
    log.Fail("Fehler: keine URL angegeben");
    return;
  }
  try {
    // A name taken from the address is reduced to a plain file name: "../" or "/"
    // in it must not lead out of the folder.
    // A name from the address is the server's text, not job text: it is never
    // expanded, and one that would read as a placeholder ("%25zdatei%25") is refused.
    const std::string written = run.Text("htmlExpFile");
    const std::string name = written.empty() ? net::SafeFileNameFromUrl(url) : run.Expand(written);
    // Applies only to a name from the address. In a name the user wrote, placeholders have already
    // been expanded.
    if (written.empty() && name.find('%') != std::string::npos) {
      log.Fail("Fehler: der Dateiname aus der Adresse (" + name +
               ") enthält ein Prozentzeichen und wird nicht verwendet; bitte einen Dateinamen angeben");
      return;
    }
    std::string target;
    if (!name.empty()) {
      const std::string folder = run.Expand(run.Text("htmlExpFolder"));
      // Without a folder the file goes to the temporary folder.
      target = folder.empty() ? JoinPath(TempDir(), name) : IncludeTrailingPathDelimiter(folder) + name;
    } else {
      // Reached when neither the field nor the address gives a file name.
      target = MakeTempFileName("tmp");
    }
    // The parameters are appended as they are entered: unlike in the query, no placeholder is
    // expanded and no question mark is added.
    std::string address = url + Trim(run.Text("htmlPar"));
    if (!HasScheme(address)) address = "https://" + address;
    log.Line("starten : " + net::MaskUrlCredentials(address));
    log.Line("sichern : " + target);
    log.Stamp();

    const std::string result = Transfer(run, address, target);
    // Transfer answers "200" for a file it fetched and "-200" for one that was already current.
    // Both are logged as success, but only a fetched file is tallied; any other answer is a
    // failure text.
    if (result == "200") {
      log.Line("200 OK");
      struct stat st {};
      if (::stat(target.c_str(), &st) == 0) {
        run.TallyFile(FileClass::New, SizeKB(st.st_size));
      }
    } else if (result == "-200") {
      DebugTrace("idhttp Result = 200");
      log.Line("200 OK");
    } else {
      log.Fail("Fehler: " + result);
    }
  } catch (const std::exception& e) {
    log.Fail(std::string("Fehler: ") + e.what());
  }
}

// Asks for the headers first and fetches the file only when it is missing, the server gives no
// date or the server's copy is newer. The log has its own stamp, taken on entry.
std::string HtmlPart::Transfer(RunContext& run, const std::string& address, const std::string& target) {
  StepLog log(run, kDownloadPrefix);
  // Every failure text starts with the client's version; a socket failure names it itself.
  const std::string version = "v." + net::HttpClientVersion() + " ";
  auto failure = [&](const Status& s) {
    const std::string text = RequestFailureText(s);
    // rfind with position 0 tests only the start of the text, so the version is not put in front
    // twice.
    return text.rfind(version, 0) == 0 ? text : version + text;
  };
  const HtmlProxySetting proxy = ParseDownloadProxy(run.Text("OptHTMLproxy"));
  net::HttpOptions o = RequestOptions(run);
  o.maxRedirects = kDownloadRedirects;
  o.userAgent = DownloadUserAgent(run.Text("OptUserAgent"));
  o.encoding = net::Encoding::Identity;
  o.headers = {"Accept: */*", "Connection: Keep-Alive"};
  o.proxy = proxy.proxy;
  // Captures the log by reference, so these options must not outlive this call.
  o.onRedirect = [&](int n, const std::string& next) {
    log.Line("Website Redirect #" + std::to_string(n) + " = " + net::MaskUrlCredentials(next));
    lastRedirect_ = next;
  };

  auto head = net::HttpClient(o).Head(address);
  if (!head.ok()) return failure(head.status());
  // The file's own modification date is preferred; the date of the response stands in for it when
  // the server sends none.
  std::optional<std::time_t> server = head->lastModified;
  if (!server) {
    log.Line("Website Datum = Website Response-Datum");
    server = head->serverDate;
  }
  const bool exists = FileExists(target);
  // With no date to compare or no local file there is nothing to decide, and the file is fetched.
  bool fetch = !server || !exists;
  if (server) {
    const TDateTime serverDate = UnixToDateTime(*server);
    log.Line("Website Datum : " + DateTimeText(serverDate));
    if (exists) {
      struct stat st {};
      // If the file's date cannot be read, 0 makes it count as very old, so a dated server copy is
      // taken as newer.
      const std::time_t local = ::stat(target.c_str(), &st) == 0 ? st.st_mtime : 0;
      log.Line("Lokales Datum : " + DateTimeText(UnixToDateTime(local)));
      const long long d = std::llabs(static_cast<long long>(*server) - static_cast<long long>(local));
      const long long tolerance = run.Value("diffSekunden");
      // Two ways to count as equal: a difference of one hour, give or take two seconds, when the
      // daylight-saving option is set, or one within the tolerance. Server 12:00:00 and local
      // 11:00:01 differ by 3599 seconds and pass the first test. A tolerance of 0 switches the
      // second test off.
      const bool equal = (run.Checked("OptDSTignore") && d >= 3598 && d <= 3602) || (tolerance > 0 && d <= tolerance);
      // A local file that is newer than the server's is kept.
      if (!equal && *server > local) {
        log.Line("Datei wird aktualisiert");
        fetch = true;
      }
    } else {
      log.Line("Datei wird heruntergeladen");
    }
  }
  // Must come before the download, which writes into this folder. A failure is only logged here
  // and does not end the step.
  if (!exists && !ForceFileDir(target)) log.Line(ExtractFileDir(target) + " konnte nicht angelegt werden.");
  if (!fetch) {
    log.Line("Datei ist schon vorhanden und aktuell");
    return "-200";
  }
  log.Line("Proxy : " + ProxyForLog(proxy));
  log.Line("starten : " + net::MaskUrlCredentials(address));
  o.onRedirect = {};  // the HEAD requests logged the way already
  auto got = net::HttpClient(o).Download(address, target);
  if (!got.ok()) {
    const Status& s = got.status();
    // Errors that come neither from the server's status nor from the connection keep their own
    // text instead of going through RequestFailureText.
    if (!net::IsHttpStatusError(s) && !net::IsTransportError(s)) return version + "Fehler : " + s.text;
    return failure(s);
  }
  // The file carries the date the comparison used, so that the next run finds it current.
  if (server) {
    // The first entry is the access time, set to now; the second is the modification time, which
    // the comparison above reads on the next run. If setting them fails, the download still counts
    // as done.
    struct timespec times[2] = {{0, UTIME_NOW}, {*server, 0}};
    if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0)
      DebugTrace("HTML-Download : Dateidatum nicht gesetzt : " + target);
  }
  return "200";
}

void HtmlPart::htmlExportPropertiesButtonClick(RunContext& run) {
  StepLog log(run, kExportPrefix);
  const std::string page = browser_->PageHtml();
  if (Trim(page).empty()) {
    log.Fail("keine Daten zum Exportieren vorhanden");
    return;
  }
  // Declared outside the try block so that the handler at the end can name the file.
  std::string target;
  try {
    std::string folder = run.Expand(run.Text("htmlExpFolder"));
    if (Trim(folder).empty()) folder = TempDir();
    std::string file = run.Expand(run.Text("htmlExpFile"));
    // Without a file name the current time supplies one, so an export does not depend on the field
    // being filled.
    if (Trim(file).empty()) file = FileStampText(Now());
    target = IncludeTrailingPathDelimiter(folder) + file;
    // The folder is created when missing, before the file is written into it.
    if (!ForceDirsW(folder)) {
      log.Fail(" Fehler : " + folder + " nicht vorhanden");
      return;
    }
    log.Line("gestartet");
    if (Status st = WriteFileAtomic(target, page + kCRLF); !st.ok()) {
      log.Fail(target + " Fehler : " + st.text);
      return;
    }
    log.Line(target + " beendet");
    bool attached = false;
    // The page goes into each attachment slot whose box is checked.
    static constexpr std::array<const char*, kAttachmentSlots.size()> kBoxes = {
        "OptHtmlExtDatei1", "OptHtmlExtDatei2", "OptHtmlExtDatei3",
        "OptHtmlExtDatei4", "OptHtmlExtDatei5", "OptHtmlExtDatei6"};
    // Box i belongs to slot i, so both lists must keep the same order. The size comes from
    // kAttachmentSlots: a slot added there needs a box name here, or its entry is a null pointer.
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
      if (!run.Checked(kBoxes[i])) continue;
      run.O(kAttachmentSlots[i]).SetText(target);
      attached = true;
    }
    if (attached) {
      // The slots and this box are changed only in the form until the job file is saved. If saving
      // fails, the failure is reported but the exported file remains.
      run.O("XMA1").SetChecked(true);
      if (Status st = run.Commands().SaveJobFile(); !st.ok()) log.Fail(target + " Fehler : " + st.text);
    }
  } catch (const std::exception& e) {
    log.Fail(target + " Fehler : " + e.what());
  }
}

}  // namespace kv
