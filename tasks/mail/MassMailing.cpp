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
    const auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

int LastSentLine(const std::string& progressFile, const std::string& fingerprint) {
  if (!FileExists(progressFile)) return 0;
  IniFile ini(progressFile);
  if (!ini.Load()) return 0;
  if (ini.ReadString("Mailing", "Fingerprint", "") != fingerprint) return 0;
  return static_cast<int>(ini.ReadInteger("Mailing", "LastSentLine", 0));
}

Status RecordSentLine(const std::string& progressFile, const std::string& fingerprint, int line) {
  return WriteFileAtomic(progressFile, "[Mailing]\r\nFingerprint=" + fingerprint +
                                           "\r\nLastSentLine=" + std::to_string(line) + "\r\n");
}

}  // namespace

std::string MailingProgressFile(const std::string& addressFile) { return addressFile + ".kvsent"; }

MassMailing::MassMailing(RunState& app, RunProtocol& protocol, ProtocolMail& protocolMail, txmail& mail)
    : app_(app), protocol_(protocol), protocolMail_(protocolMail), mail_(mail) {}

void MassMailing::Ext(const std::string& line) { app_.Log.dxMemoExt.Add(line); }

void MassMailing::RunMailing(RunContext& engine) {
  sent_ = failed_ = skipped_ = refused_ = errors_ = 0;
  bool halted = false;
  CursorHourglass();
  app_.Commands().LockControls();
  ProgramStartTime = Now();
  engine.Session().RunStartTime = ProgramStartTime;
  Ext("Mailing");
  std::string addressFile;
  try {
    const std::string templateFile = engine.Expand(engine.Text("XPRV"));
    addressFile = engine.Expand(engine.Text("XPRN"));
    if (!FileExists(addressFile)) {
      Ext("Fehler Adressdatei suchen = " + addressFile);
      ++errors_;
    } else {
      halted = Loop(engine, addressFile, templateFile);
    }
  } catch (const std::exception& e) {
    Ext(std::string("Fehler ") + e.what());
    ++errors_;
  }
  const std::string logFile = addressFile + "." + FileStampText(Now()) + ".log";
  bool logSaved = false;
  if (!addressFile.empty() && !DirectoryExists(addressFile)) {
    if (Status s = app_.Log.dxMemoExt.SaveToFile(logFile); !s)
      app_.Log.dxMemoErr.Add("Mailing: das Protokoll " + logFile + " konnte nicht gesichert werden: " + s.text);
    else
      logSaved = true;
  }
  // The line of a command-line run, and the exit status: a letter that did not go out
  // is a failure of the run.
  RunState::RunSummary summary;
  summary.mailing = true;
  summary.sent = sent_;
  summary.refused = refused_;
  summary.errors = errors_;
  summary.halted = halted || app_.HaltRequested();
  summary.protocolFile = logSaved ? logFile : std::string();
  if (summary.halted) app_.AnyRunHalted = true;
  if (errors_ > 0 || refused_ > 0) app_.AnyRunWithErrors = true;
  if (app_.RunEnded) app_.RunEnded(summary);
  if (ContainsText("/stop", app_.Optionen, false)) {
    app_.A_Start.Tag = -1;
    app_.Host().CloseMainWindow();
  }
  CursorDefault();
  app_.Commands().UnlockControls();
}

bool MassMailing::Loop(RunContext& engine, const std::string& addressFile, const std::string& templateFile) {
  Ext("Adressdatei = " + addressFile);
  Option& info = engine.O("AuftragInfo");
  Option& subject = engine.O("LogBetreff");
  Option& to = engine.O("XMAA");
  Option& toName = engine.O("XMAN");
  const std::string keptInfo = info.Text();
  const bool withTemplate = !templateFile.empty() && FileExists(templateFile);
  mail_.imageFolder = IncludeTrailingPathDelimiter(ExtractFileDir(withTemplate ? templateFile : addressFile));
  Ext("Globaler Bildordner = " + mail_.imageFolder);

  StringList lines;
  std::string bytes;
  if (Status s = ReadFileBytes(addressFile, bytes); !s) {
    Ext("Fehler " + s.text);
    ++errors_;
  } else if (Status l = lines.LoadFromFile(addressFile); !l) {
    Ext("Fehler " + l.text);
    ++errors_;
    lines.Clear();
  }
  Ext("Adressen = " + FormatInt64(0, lines.Count()));

  const std::string progress = MailingProgressFile(addressFile);
  // Without its fingerprint a mailing could neither resume nor be told from another one:
  // nothing is sent.
  const Result<std::string> printed = Fingerprint(bytes);
  if (!printed) {
    Ext("Fehler " + printed.status().text);
    ++errors_;
    return false;
  }
  const std::string& fingerprint = *printed;
  const int resumeAfter = LastSentLine(progress, fingerprint);
  if (resumeAfter > 0)
    Ext("Fortsetzung nach Zeile " + std::to_string(resumeAfter) + " (bis dahin bereits gesendet)");

  bool halted = false;
  bool recordFailed = false;
  mail_.BeginBatch();
  try {
    for (int i = 0; i < lines.Count(); ++i) {
      const int lineNo = i + 1;
      const std::vector<std::string> fields = SplitAddressLine(lines[i]);
      if (lineNo <= resumeAfter) {
        if (!fields.empty()) ++skipped_;
      } else if (!fields.empty()) {
        const MailingAddress a = MailingAddressOf(fields);
        const std::vector<std::string> addresses = SplitAddressText(a.email);
        std::string invalid;
        for (const std::string& item : addresses)
          if (!PlausibleAddress(BareAddress(item))) invalid += (invalid.empty() ? "" : ", ") + item;
        if (addresses.empty() || !invalid.empty()) {
          ++failed_;
          ++refused_;
          Ext("Zeile " + std::to_string(lineNo) + ": ungültige Adresse \"" + HeaderSafe(a.email) + "\" - nicht gesendet");
        } else {
          to.SetText(a.email);
          toName.SetText(Trim(a.vorname + " " + a.name));
          ProcessMessages();
          if (withTemplate) {
            StringList letter;
            if (Status s = letter.LoadFromFile(templateFile); !s)
              Ext("Fehler " + s.text);
            else
              info.SetText(letter.Text());
          }
          const std::string today = GermanDateText(Now());
          info.SetText(FillLetter(engine.Expand(info.Text()), a, today));
          const std::string keptSubject = subject.Text();
          subject.SetText(FillLetter(engine.Expand(keptSubject), a, today));
          protocolMail_.MailSendenButtonClick(engine);
          info.SetText(keptInfo);
          subject.SetText(keptSubject);
          to.SetText("");
          toName.SetText("");
          if (protocolMail_.LastCallSent()) {
            ++sent_;
            Ext("Zeile " + std::to_string(lineNo) + ": " + a.email + " gesendet");
            if (Status s = RecordSentLine(progress, fingerprint, lineNo); !s && !recordFailed) {
              // Said once: a folder that cannot be written fails every line alike.
              recordFailed = true;
              Ext("Fehler beim Sichern des Fortschritts " + progress + ": " + s.text);
            }
          } else {
            ++failed_;
            ++errors_;
            int r = -1;
            for (const auto& t : protocolMail_.LastTargets())
              if (!t.sent) r = t.result;
            Ext("Zeile " + std::to_string(lineNo) + ": " + a.email + " Sendefehler(" + std::to_string(r) + ")");
          }
        }
      }
      app_.Log.dxMemoExt.AddStrings(protocol_.ProtoInfoList);
      protocol_.ProtoInfoList.Clear();
      ProcessMessages();
      if (app_.A_Halt.Tag == 1) {
        Ext("Mailing angehalten");
        halted = true;
        break;
      }
    }
  } catch (const std::exception& e) {
    Ext(std::string("Fehler ") + e.what());
    ++errors_;
    halted = true;
  }
  mail_.EndBatch();
  info.SetText(keptInfo);
  Ext("Gesendet = " + FormatInt64(0, sent_) + ", Fehler = " + FormatInt64(0, failed_) +
      (skipped_ ? ", bereits gesendet = " + FormatInt64(0, skipped_) : std::string()));
  // A mailing that went through to its last line is done: the next start is a new one.
  if (!halted && FileExists(progress)) std::remove(progress.c_str());
  return halted;
}

}  // namespace kv
