// The internal commands ("SQL-Intern"): a statement whose first line begins with "#"
// is a list of commands that clean, combine, convert, filter and delete the rows of
// the import buffer and arrange its grid columns.
#include <cctype>

#include "foundation/TextUtils.h"
#include "platform/EventPump.h"
#include "platform/Text.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/scripts/DataScripts.h"
#include "tasks/data/scripts/InternalCommands.h"
#include "tasks/data/scripts/RowFilter.h"

namespace kv {

namespace {

// The font size the grid's caption widths are counted in ("grid 3").
constexpr int kGridFontSize = 8;

ColumnAlign AlignOf(const std::string& word, ColumnAlign keep) {
  const std::string w = AsciiUpperCase(Trim(word));
  if (w == "L") return ColumnAlign::Left;
  if (w == "C") return ColumnAlign::Center;
  if (w == "R") return ColumnAlign::Right;
  return keep;
}

// Replaces in text: the first or every occurrence, with or without regard to case.
std::string ReplaceText(const std::string& text, const std::string& from, const std::string& to, bool all,
                        bool caseSensitive) {
  if (from.empty()) return text;
  std::string out;
  int start = 1;
  for (;;) {
    const int at = PosExCase(from, text, caseSensitive, start);
    if (at <= 0) break;
    out += text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(at - start)) + to;
    start = at + static_cast<int>(from.size());
    if (!all) break;
  }
  return out + text.substr(static_cast<std::size_t>(start - 1));
}

bool ReadInteger(const std::string& text, std::int64_t& v) {
  const std::string t = Trim(text);
  std::size_t i = (t.size() > 0 && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i >= t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
  if (t.size() - i > 18) return false;
  v = std::strtoll(t.c_str(), nullptr, 10);
  return true;
}

// A currency text of the locale (decimal comma, at most four decimals) as 1/10000.
bool ReadCurrency(const std::string& text, std::int64_t& v) {
  std::string t = Trim(text);
  const std::size_t comma = t.find(',');
  std::string whole = comma == std::string::npos ? t : t.substr(0, comma);
  std::string frac = comma == std::string::npos ? "" : t.substr(comma + 1);
  if (frac.size() > 4) return false;
  for (char c : frac)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  std::int64_t w = 0;
  if (whole.empty() || whole == "-" || whole == "+") {
    if (frac.empty()) return false;
    whole += "0";
  }
  if (!ReadInteger(whole, w)) return false;
  while (frac.size() < 4) frac += '0';
  const std::int64_t f = std::strtoll(frac.c_str(), nullptr, 10);
  v = w * 10000 + (whole[0] == '-' ? -f : f);
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ') {
      cur += line[i];
      continue;
    }
    words.push_back(cur);
    cur.clear();
    if (i + 1 < line.size() && line[i + 1] == ' ') {
      // Two blanks end the splitting: the rest, blanks and all, is the last word.
      words.push_back(line.substr(i + 2));
      return words;
    }
  }
  words.push_back(cur);
  return words;
}

std::string FilterSyntaxTable() {
  const char* rows[][3] = {
      {"Funktion", "Beschreibung", "Beispiel"},
      {nullptr, nullptr, nullptr},
      {"=", "Gleich", "XF001 = 'Lager'"},
      {"<>", "Ungleich", "XF001 <> 'Lager'"},
      {"<", "Kleiner als", "XF002 < 100"},
      {">", "Größer als", "XF002 > 100"},
      {"<=", "Kleiner oder gleich", "XF002 <= 100"},
      {">=", "Größer oder gleich", "XF002 >= 100"},
      {nullptr, nullptr, nullptr},
      {"BLANK", "Text leer oder nur Leerzeichen", "XF003 BLANK"},
      {"IS NULL", "Kein Wert (NULL)", "XF003 IS NULL"},
      {"IS NOT NULL", "Hat einen Wert (nicht NULL)", "XF003 IS NOT NULL"},
      {nullptr, nullptr, nullptr},
      {"And", "Beide Bedingungen", "(XF001 = 'A') And (XF002 > 1)"},
      {"Or", "Eine der Bedingungen", "(XF001 = 'A') Or (XF001 = 'B')"},
      {"Not", "Verneinung", "Not (XF001 = 'A')"},
      {nullptr, nullptr, nullptr},
      {"+", "Zahlen addieren", "XF002 + 5 > 10"},
      {"+", "Texte verketten", "XF001 + 'X' = 'AX'"},
      {"+", "Tage zu einem Datum addieren", "XF004 + 1 > '01.01.2024'"},
      {"-", "Zahlen subtrahieren", "XF002 - 5 < 10"},
      {"-", "Tage von einem Datum subtrahieren", "XF004 - 1 < '01.01.2024'"},
      {"*", "Zahlen multiplizieren", "XF002 * 2 > 10"},
      {"/", "Zahlen dividieren", "XF002 / 2 > 10"},
      {nullptr, nullptr, nullptr},
      {"Upper", "Großbuchstaben", "Upper(XF001) = 'LAGER'"},
      {"Lower", "Kleinbuchstaben", "Lower(XF001) = 'lager'"},
      {"SubString", "Teil eines Textes ab einer Stelle", "SubString(XF001, 1, 3) = 'Lag'"},
      {"SubString", "Rest eines Textes ab einer Stelle", "SubString(XF001, 4) = 'er'"},
      {"Trim", "Leerzeichen vorn und hinten entfernt", "Trim(XF001) = 'Lager'"},
      {"Trim", "Ein Zeichen an beiden Enden entfernt", "Trim(XF001, '.') = 'Lager'"},
      {"TrimLeft", "Leerzeichen vorn entfernt", "TrimLeft(XF001) = 'Lager'"},
      {"TrimLeft", "Ein Zeichen vorn entfernt", "TrimLeft(XF001, '.') = 'Lager'"},
      {"TrimRight", "Leerzeichen hinten entfernt", "TrimRight(XF001) = 'Lager'"},
      {"TrimRight", "Ein Zeichen hinten entfernt", "TrimRight(XF001, '.') = 'Lager'"},
      {nullptr, nullptr, nullptr},
      {"Year", "Jahr eines Datums", "Year(XF004) = 2024"},
      {"Month", "Monat eines Datums", "Month(XF004) = 12"},
      {"Day", "Tag eines Datums", "Day(XF004) = 31"},
      {"Hour", "Stunde einer Uhrzeit", "Hour(XF005) < 12"},
      {"Minute", "Minute einer Uhrzeit", "Minute(XF005) = 30"},
      {"Second", "Sekunde einer Uhrzeit", "Second(XF005) = 0"},
      {"GetDate", "Aktuelles Datum mit Uhrzeit", "XF004 < GetDate"},
      {"Date", "Datum eines Zeitstempels", "Date(XF004) = '31.12.2024'"},
      {"Time", "Uhrzeit eines Zeitstempels", "Time(XF004) = '12:00:00'"},
      {nullptr, nullptr, nullptr},
      {"LIKE", "Vergleich mit einem Teiltext", "XF001 LIKE '%%ager%%'"},
      {"IN", "Wert in einer Liste", "XF001 IN ('A', 'B')"},
      {"*", "Platzhalter im verglichenen Text", "XF001 = 'Lag*'"},
  };
  auto pad = [](std::string s, std::size_t w) {
    while (Utf8Length(s) < w) s += ' ';
    return s;
  };
  const std::string rule = "-- | " + std::string(100, '-');
  std::string out = rule + "\r\n";
  for (const auto& r : rows) {
    if (!r[0]) {
      out += "-- | \r\n";
      continue;
    }
    out += "-- | " + pad(r[0], 12) + " | " + pad(r[1], 38) + " | " + r[2] + "\r\n";
  }
  return out + rule + "\r\n";
}

namespace {

// The expansion of one field of a command line: "%%" stays "%%" (LIKE patterns keep
// their percent signs), so the text between two of them is expanded on its own.
std::string ExpandCommandField(DataTasks& tasks, const std::string& field) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = field.find("%%"); at != std::string::npos; at = field.find("%%", from)) {
    out += ExpandData(tasks, std::string_view(field).substr(from, at - from)) + "%%";
    from = at + 2;
  }
  return out + ExpandData(tasks, std::string_view(field).substr(from));
}

// The words of one command line, split as the user wrote them and then each expanded
// on its own: a value is one word whatever blanks it holds.
struct CommandWords {
  std::vector<std::string> w;
  std::string cmd;       // the first word, trimmed and in lower case
  std::string restTrim;  // the line without its first word, expanded as one field and trimmed
  std::string shown;     // the expanded words as the log shows them

  CommandWords(DataTasks& tasks, const std::string& line) {
    const std::vector<std::string> raw = SplitCommandWords(line);
    // Where the words stand in the line: single blanks between them, two before a last
    // word that holds the rest of the line.
    std::size_t at = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const bool rest = i > 0 && i + 1 == raw.size() && line.compare(at, 2, "  ") == 0;
      if (i > 0) {
        const std::size_t gap = rest ? 2 : 1;
        shown.append(gap, ' ');
        at += gap;
      }
      w.push_back(ExpandCommandField(tasks, raw[i]));
      shown += w.back();
      at += raw[i].size();
    }
    cmd = AsciiLowerCase(Trim(w[0]));
    restTrim = Trim(ExpandCommandField(tasks, line.substr(raw[0].size())));
  }
  std::string word(std::size_t i) const { return i < w.size() ? w[i] : std::string(); }
};

// One run of a command list over the import buffer: the state that lives from line to
// line, and one step per command.
class CommandRun {
 public:
  CommandRun(DataTasks& tasks, ImportBuffer& cds)
      : cds_(cds), session_(tasks.Run().Session()), log_(tasks.Log()), grid_(tasks.Grid()) {}

  bool Stopped() const { return stopped_; }
  // The failure of the current line other than a row's: reported after the line.
  const std::string& LineError() const { return lineError_; }

  void RunLine(const CommandWords& c) {
    lineError_.clear();
    const std::vector<std::size_t> rows = cds_.VisibleRows();
    const std::string& cmd = c.cmd;
    if (cmd == "stop") {
      stopped_ = true;
    } else if (cmd == "info") {
      InsertIntoStatement(session_, "\r\n" + FilterSyntaxTable());
    } else if (cmd == "ref0" || cmd == "ref1") {
      cds_.ControlsUpdating = cmd == "ref1";
    } else if (cmd == "hide" || cmd == "show") {
      HideOrShow(c, cmd == "show");
    } else if (cmd == "head") {
      Head(c);
    } else if (cmd == "grid") {
      Grid(c);
    } else if (cmd.rfind("rep", 0) == 0) {
      Replace(c, rows);
    } else if (cmd == "plus") {
      Plus(c, rows);
    } else if (cmd == "int" || cmd == "cur") {
      Convert(c, rows);
    } else if (cmd == "filt") {
      Filter(c);
    } else if (cmd == "del") {
      Delete(c, rows);
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t Index(const std::string& name) {
    const int f = cds_.FieldIndex(Trim(name));
    if (f < 0 && lineError_.empty()) lineError_ = "Feld " + Trim(name) + " nicht gefunden";
    return f < 0 ? kNone : static_cast<std::size_t>(f);
  }
  ImportField* Field(const std::string& name) {
    const std::size_t f = Index(name);
    return f == kNone ? nullptr : &cds_.Fields()[f];
  }
  // Applies to each of the rows until apply says no; the last row becomes the current one.
  template <typename Apply>
  void EachRow(const std::vector<std::size_t>& rows, Apply&& apply) {
    for (std::size_t r : rows)
      if (!apply(cds_.AllRows()[r])) return;
    if (!rows.empty()) current_ = rows.size() - 1;
  }

  void HideOrShow(const CommandWords& c, bool show) {
    if (AsciiLowerCase(c.restTrim) == "all") {
      for (ImportField& f : cds_.Fields()) f.Visible = show;
      return;
    }
    ImportField* f = Field(c.word(1));
    if (!f) return;
    f->Visible = show;
    if (show) f->Align = AlignOf(c.word(2), f->Align);
  }

  void Head(const CommandWords& c) {
    ImportField* f = Field(c.word(1));
    if (!f) return;
    f->HeaderAlign = AlignOf(c.word(2), f->HeaderAlign);
    std::string caption;
    for (std::size_t i = 3; i < c.w.size(); ++i) caption += (i > 3 ? " " : "") + c.w[i];
    f->Caption = Trim(caption);
  }

  void Grid(const CommandWords& c) {
    const std::string mode = Trim(c.word(1));
    grid_.AutoWidth = mode == "1";
    grid_.FitColumns = mode == "2";
    for (ImportField& f : cds_.Fields())
      f.Width = mode == "3" ? kGridFontSize * static_cast<int>(Utf8Length(f.Caption.empty() ? f.Column.Name : f.Caption)) : 0;
  }

  void Replace(const CommandWords& c, const std::vector<std::size_t>& rows) {
    const std::size_t f = Index(c.word(1));
    if (f == kNone) return;
    const char kind = c.cmd.size() == 4 ? c.cmd[3] : '0';
    EachRow(rows, [&](ImportRow& row) {
      const std::string text = DbValueText(row[f]);
      std::string out = text;
      if (kind >= '1' && kind <= '4')
        out = ReplaceText(text, c.word(2), c.word(3), kind == '2' || kind == '4', kind == '1' || kind == '2');
      if (Utf8Length(out) > kImportFieldSize) {
        log_.SqlError("Ersetzungsfehler " + cds_.Fields()[f].Column.Name + " " + text);
        return false;
      }
      row.Set(f, DbValue::OfText(out));
      return true;
    });
  }

  void Plus(const CommandWords& c, const std::vector<std::size_t>& rows) {
    const std::size_t target = Index(c.word(1));
    std::vector<std::size_t> parts;
    for (std::size_t i = 2; i < c.w.size(); ++i)
      if (!c.w[i].empty()) parts.push_back(Index(c.w[i]));
    if (!lineError_.empty()) return;
    EachRow(rows, [&](ImportRow& row) {
      std::string text = DbValueText(row[target]);
      for (std::size_t p : parts) text += DbValueText(row[p]);
      if (Utf8Length(text) > kImportFieldSize) {
        log_.SqlError("Plusfehler " + cds_.Fields()[target].Column.Name + " " + DbValueText(row[target]));
        return false;
      }
      row.Set(target, DbValue::OfText(text));
      return true;
    });
  }

  // "int" and "cur": a new field with the converted values of a text field.
  void Convert(const CommandWords& c, const std::vector<std::size_t>& rows) {
    const bool integer = c.cmd == "int";
    const std::size_t source = Index(c.restTrim);
    if (source == kNone) return;
    std::string name = cds_.Fields()[source].Column.Name;
    const std::size_t xf = name.find("XF");
    if (xf != std::string::npos) name.replace(xf, 2, integer ? "XI" : "XC");
    if (Status st = cds_.AddField(name, integer ? DbType::Integer : DbType::Decimal); !st.ok()) {
      lineError_ = st.text;
      return;
    }
    const std::size_t added = cds_.Fields().size() - 1;
    EachRow(rows, [&](ImportRow& row) {
      const std::string text = DbValueText(row[source]);
      std::int64_t v = 0;
      if (integer ? !ReadInteger(text, v) : !ReadCurrency(text, v)) {
        log_.SqlError("Konvertierungsfehler " + cds_.Fields()[source].Column.Name + " " + text);
        return false;
      }
      row.Set(added, integer ? DbValue::OfInt(v) : DbValue::OfDecimal(v, 4));
      return true;
    });
  }

  void Filter(const CommandWords& c) {
    auto filter = CompileRowFilter(c.restTrim, cds_);
    if (!filter.ok()) {
      lineError_ = filter.status().text;
      return;
    }
    cds_.SetFilter(std::move(filter).value());
    current_ = 0;
    ProcessMessages();
  }

  void Delete(const CommandWords& c, const std::vector<std::size_t>& rows) {
    auto& all = cds_.AllRows();
    if (AsciiLowerCase(c.restTrim) == "all") {
      for (std::size_t k = rows.size(); k-- > 0;) all.erase(all.begin() + static_cast<std::ptrdiff_t>(rows[k]));
      current_ = 0;
    } else if (current_ < rows.size()) {
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(rows[current_]));
      if (current_ > 0 && current_ >= rows.size() - 1) --current_;
    }
    ProcessMessages();
  }

  ImportBuffer& cds_;
  JobSession& session_;
  SqlLog& log_;
  ResultGrid& grid_;
  bool stopped_ = false;
  std::size_t current_ = 0;  // the current row among the rows that pass the filter
  std::string lineError_;
};

}  // namespace

void DataScripts::RunCommands() {
  SqlLog& log = tasks_.Log();
  cds_.ClearFilter();
  ProcessMessages();
  log.Prefix = "SQL-Intern : ";
  SqlLog::TaskScope task(log);
  if (cds_.AllRows().empty()) {
    log.SqlError("keine Daten zur Verarbeitung vorhanden");
    return;
  }
  ResultGrid& grid = tasks_.Grid();
  // The grid lets go of the rows while the commands change them (pending messages are
  // processed in between), and shows them again at the end.
  const bool shown = grid.Bound == ResultGrid::Source::Import;
  if (shown) {
    grid.Detach();
    if (tasks_.OnGridChanged) tasks_.OnGridChanged();
  }
  const StringList lines = tasks_.Run().Session().SqlStatement;  // "info" appends; those lines do not run
  CommandRun run(tasks_, cds_);
  for (int n = 0; n < lines.Count(); ++n) {
    if (run.Stopped()) continue;
    const std::string& line = lines[n];
    const CommandWords words(tasks_, line);
    if (words.shown != line) log.SqlPanelInfo("Line < " + line);
    log.SqlPanelInfo("Line > " + words.shown);
    ProcessMessages();
    run.RunLine(words);
    if (!run.LineError().empty()) {
      log.SqlError("Fehler in Zeile " + std::to_string(n + 1));
      log.SqlError(run.LineError());
    }
  }
  log.SqlPanelInfo("Daten wurden verarbeitet");
  if (shown) grid.Bound = ResultGrid::Source::Import;
  if (tasks_.OnGridChanged && cds_.ControlsUpdating) tasks_.OnGridChanged();
}

}  // namespace kv
