/*
 * Turns an address file into letters: each line is split into fields, its address checked, the
 * job's text or a template filled with the person's data, and the result handed to the protocol
 * mail. The letter travels through the job's own options, which are filled before that call and
 * restored or emptied after it. The file is fingerprinted before an earlier run's record is used,
 * the record is written after each letter sent, and it is removed once the loop has run to its
 * end. The counters feed the log and the closing summary.
 */
#include "tasks/mail/MassMailing.h"

#include "engine/services/RunContext.h"
#include "foundation/CryptoParts.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/Identity.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextUtils.h"
#include "foundation/XMail.h"
#include "foundation/mail/MailText.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "tasks/mail/AddressLine.h"
#include "tasks/mail/ProtocolMail.h"

namespace kv {

namespace {

// SHA-256 of the file's bytes as hex: a changed address file is a new mailing.
Result<std::string> Fingerprint(const std::string& bytes) {
  Result<CryptoParts*> crypto = LoadCryptoParts();
  if (!crypto) return crypto.status();
  const std::string digest = (*crypto)->Sha256(bytes);
  if (digest.empty()) return Status::Error(-1, "Der Fingerabdruck der Adressdatei konnte nicht gebildet werden");
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (const char c : digest) {
    // The cast is needed because a plain char may be signed: byte 0xA7 must give 167, so that 167
    // >> 4 = 10 picks "a" and 167 & 15 = 7 picks "7".
    const auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// 0 means start at the first line; a missing or unreadable record and one made for other file
// contents lead there alike.
int LastSentLine(const std::string& progressFile, const std::string& fingerprint) {
  if (!FileExists(progressFile)) return 0;
  IniFile ini(progressFile);
  if (!ini.Load()) return 0;
  if (ini.ReadString("Mailing", "Fingerprint", "") != fingerprint) return 0;
  return static_cast<int>(ini.ReadInteger("Mailing", "LastSentLine", 0));
}

// One line number stands for the whole progress, so the file is replaced as a whole after each
// letter sent. The key names must match those LastSentLine reads.
Status RecordSentLine(const std::string& progressFile, const std::string& fingerprint, int line) {
  return WriteFileAtomic(progressFile, "[Mailing]\r\nFingerprint=" + fingerprint +
                                           "\r\nLastSentLine=" + std::to_string(line) + "\r\n");
}

}  // namespace

std::string MailingProgressFile(const std::string& addressFile) { return addressFile + ".kvsent"; }

MassMailing::MassMailing(RunProtocol& protocol, ProtocolMail& protocolMail, txmail& mail)
    : protocol_(protocol), protocolMail_(protocolMail), mail_(mail) {}

void MassMailing::Ext(RunContext& run, const std::string& line) { run.Log().dxMemoExt.Add(line); }

void MassMailing::RunMailing(RunContext& run) {
  sent_ = failed_ = skipped_ = refused_ = errors_ = 0;
  bool halted = false;
  CursorHourglass();
  run.Commands().LockControls();
  ProgramStartTime = Now();
  run.Session().RunStartTime = ProgramStartTime;
  Ext(run, "Mailing");
  // Declared outside the try because the log's name is built from it even after an exception.
  std::string addressFile;
  try {
    const std::string templateFile = run.Expand(run.Text("XPRV"));
    addressFile = run.Expand(run.Text("XPRN"));
    if (!FileExists(addressFile)) {
      Ext(run, "Fehler Adressdatei suchen = " + addressFile);
      ++errors_;
    } else {
      halted = Loop(run, addressFile, templateFile);
    }
  } catch (const std::exception& e) {
    Ext(run, std::string("Fehler ") + e.what());
    ++errors_;
  }
  const std::string logFile = addressFile + "." + FileStampText(Now()) + ".log";
  bool logSaved = false;
  // Without a name, or when XPRN names a folder, there is no address file to put the log beside,
  // so none is saved.
  if (!addressFile.empty() && !DirectoryExists(addressFile)) {
    if (Status s = run.Log().dxMemoExt.SaveToFile(logFile); !s)
      run.Log().dxMemoErr.Add("Mailing: das Protokoll " + logFile + " konnte nicht gesichert werden: " + s.text);
    else
      logSaved = true;
  }
  // The line of a command-line run, and the exit status: a letter that did not go out
  // is a failure of the run.
  RunContext::RunSummary summary;
  summary.mailing = true;
  summary.sent = sent_;
  summary.refused = refused_;
  summary.errors = errors_;
  summary.halted = halted || run.HaltRequested();
  summary.protocolFile = logSaved ? logFile : std::string();
  run.EndOfRun(summary);
  if (run.StopSwitchGiven()) run.CloseWindowAfterRun();
  CursorDefault();
  run.Commands().UnlockControls();
}

// What every letter of one mailing shares: the options a letter fills and restores, the
// template, and the record of the lines sent.
struct MassMailing::Letters {
  Letters(Option& info_, Option& subject_, Option& to_, Option& toName_)
      : info(info_), subject(subject_), to(to_), toName(toName_) {}
  Option& info;
  Option& subject;
  Option& to;
  Option& toName;
  std::string keptInfo;
  std::string templateFile;  // empty: the letter is the job's info text
  std::string progress;
  std::string fingerprint;
  bool recordFailed = false;
};

bool MassMailing::Loop(RunContext& run, const std::string& addressFile, const std::string& templateFile) {
  Ext(run, "Adressdatei = " + addressFile);
  Letters letters(run.O("AuftragInfo"), run.O("LogBetreff"), run.O("XMAA"), run.O("XMAN"));
  letters.keptInfo = letters.info.Text();
  const bool withTemplate = !templateFile.empty() && FileExists(templateFile);
  if (withTemplate) letters.templateFile = templateFile;
  // The image folder is the template's own, or the address file's when the job's text is the
  // letter.
  mail_.imageFolder = IncludeTrailingPathDelimiter(ExtractFileDir(withTemplate ? templateFile : addressFile));
  Ext(run, "Globaler Bildordner = " + mail_.imageFolder);

  StringList lines;
  std::string bytes;
  ReadAddresses(run, addressFile, lines, bytes);
  Ext(run, "Adressen = " + FormatInt64(0, lines.Count()));

  letters.progress = MailingProgressFile(addressFile);
  // Without its fingerprint a mailing could neither resume nor be told from another one:
  // nothing is sent.
  const Result<std::string> printed = Fingerprint(bytes);
  if (!printed) {
    Ext(run, "Fehler " + printed.status().text);
    ++errors_;
    return false;
  }
  letters.fingerprint = *printed;
  const int resumeAfter = LastSentLine(letters.progress, letters.fingerprint);
  if (resumeAfter > 0)
    Ext(run, "Fortsetzung nach Zeile " + std::to_string(resumeAfter) + " (bis dahin bereits gesendet)");

  const bool halted = SendAll(run, letters, lines, resumeAfter);
  // SendLetter puts the text back itself; doing it here as well covers a letter that broke off
  // with an exception, which SendAll catches.
  letters.info.SetText(letters.keptInfo);
  Ext(run, "Gesendet = " + FormatInt64(0, sent_) + ", Fehler = " + FormatInt64(0, failed_) +
      (skipped_ ? ", bereits gesendet = " + FormatInt64(0, skipped_) : std::string()));
  // A mailing that went through to its last line is done: the next start is a new one.
  if (!halted && FileExists(letters.progress)) std::remove(letters.progress.c_str());
  return halted;
}

void MassMailing::ReadAddresses(RunContext& run, const std::string& addressFile, StringList& lines, std::string& bytes) {
  if (Status s = ReadFileBytes(addressFile, bytes); !s) {
    Ext(run, "Fehler " + s.text);
    ++errors_;
  } else if (Status l = lines.LoadFromFile(addressFile); !l) {
    Ext(run, "Fehler " + l.text);
    ++errors_;
    lines.Clear();
  }
}

bool MassMailing::SendAll(RunContext& run, Letters& letters, const StringList& lines, int resumeAfter) {
  bool halted = false;
  // BeginBatch and EndBatch enclose the loop, and the catch between them lets EndBatch run after
  // an exception too.
  mail_.BeginBatch();
  try {
    for (int i = 0; i < lines.Count(); ++i) {
      const int lineNo = i + 1;
      const std::vector<std::string> fields = SplitAddressLine(lines[i]);
      if (lineNo <= resumeAfter) {
        if (!fields.empty()) ++skipped_;
      } else if (!fields.empty()) {
        SendLetter(run, letters, lineNo, MailingAddressOf(fields));
      }
      // Moves what the letter left in the info protocol into the mailing log; without the Clear
      // the next turn would add the same lines again.
      run.Log().dxMemoExt.AddStrings(protocol_.ProtoInfoList);
      protocol_.ProtoInfoList.Clear();
      ProcessMessages();
      // Tested after the line, so a letter under way is finished and its result logged before the
      // mailing stops.
      if (run.HaltMarkSet()) {
        Ext(run, "Mailing angehalten");
        halted = true;
        break;
      }
    }
  } catch (const std::exception& e) {
    Ext(run, std::string("Fehler ") + e.what());
    ++errors_;
    halted = true;
  }
  mail_.EndBatch();
  return halted;
}

void MassMailing::SendLetter(RunContext& run, Letters& letters, int lineNo, const MailingAddress& a) {
  const std::vector<std::string> addresses = SplitAddressText(a.email);
  std::string invalid;
  for (const std::string& item : addresses)
    if (!PlausibleAddress(BareAddress(item))) invalid += (invalid.empty() ? "" : ", ") + item;
  // One bad address refuses the whole line before an option is touched. Refused lines count as
  // failed but not as errors: with 7 letters sent, 2 refused and 1 send error, failed is 3,
  // refused 2 and errors 1.
  if (addresses.empty() || !invalid.empty()) {
    ++failed_;
    ++refused_;
    Ext(run, "Zeile " + std::to_string(lineNo) + ": ungültige Adresse \"" + HeaderSafe(a.email) + "\" - nicht gesendet");
    return;
  }
  letters.to.SetText(a.email);
  letters.toName.SetText(Trim(a.vorname + " " + a.name));
  ProcessMessages();
  // The template is read afresh for each letter, because the letter before has put the job's own
  // text back into the option.
  if (!letters.templateFile.empty()) {
    StringList letter;
    if (Status s = letter.LoadFromFile(letters.templateFile); !s)
      Ext(run, "Fehler " + s.text);
    else
      letters.info.SetText(letter.Text());
  }
  const std::string today = GermanDateText(Now());
  letters.info.SetText(FillLetter(run.Expand(letters.info.Text()), a, today));
  const std::string keptSubject = letters.subject.Text();
  letters.subject.SetText(FillLetter(run.Expand(keptSubject), a, today));
  // This call reads the recipient from XMAA, the body from AuftragInfo in mailing mode and the
  // subject from LogBetreff unless Subject picks another, so the options must be filled by now and
  // can be put back straight after.
  protocolMail_.MailSendenButtonClick(run);
  letters.info.SetText(letters.keptInfo);
  letters.subject.SetText(keptSubject);
  letters.to.SetText("");
  letters.toName.SetText("");
  // With a log book address in XMB2 a letter can have two mails, and it counts as sent only when
  // both went out.
  if (protocolMail_.LastCallSent()) {
    ++sent_;
    Ext(run, "Zeile " + std::to_string(lineNo) + ": " + a.email + " gesendet");
    if (Status s = RecordSentLine(letters.progress, letters.fingerprint, lineNo); !s && !letters.recordFailed) {
      // Said once: a folder that cannot be written fails every line alike.
      letters.recordFailed = true;
      Ext(run, "Fehler beim Sichern des Fortschritts " + letters.progress + ": " + s.text);
    }
    return;
  }
  ++failed_;
  ++errors_;
  // Stays -1 when the call had no mail to send; otherwise the last failed mail gives the code.
  int r = -1;
  for (const auto& t : protocolMail_.LastTargets())
    if (!t.sent) r = t.result;
  Ext(run, "Zeile " + std::to_string(lineNo) + ": " + a.email + " Sendefehler(" + std::to_string(r) + ")");
}

}  // namespace kv
