/*
 * Builds ODBC connection strings from a page's fields and masks the password in such strings for
 * logging. Both builders split the server text into host and port, then write the fields through
 * Key, which braces them with OdbcValue. ConnectionStringForLog reads the same brace rules
 * backwards, so a change to the quoting has to be made on both sides.
 */
#include "tasks/data/sql/ConnectionString.h"

#include "platform/Text.h"

namespace kv {

std::string OdbcValue(std::string_view value) {
  std::string out = "{";
  for (char c : value) {
    out.push_back(c);
    // The doubled brace marks a literal one: a}b becomes {a}}b}.
    if (c == '}') out.push_back('}');
  }
  out.push_back('}');
  return out;
}

namespace {

// "host:port" or "host,port" into its parts; anything else is the host alone.
void SplitHostPort(const std::string& server, std::string& host, std::string& port) {
  // The host is the whole text until a port is proven, so each early return leaves a usable
  // result.
  host = server;
  port.clear();
  const auto sep = server.find_last_of(":,");
  // A separator at the very end, as in "host:", leaves no port to read.
  if (sep == std::string::npos || sep + 1 >= server.size()) return;
  const std::string tail = server.substr(sep + 1);
  // Only digits count as a port. That is why the builders can write the port without braces.
  for (char c : tail)
    if (c < '0' || c > '9') return;
  host = server.substr(0, sep);
  port = tail;
}

// Only the value is braced; the key is written as it is and must be a fixed keyword.
std::string Key(const char* key, const std::string& value) { return std::string(key) + "=" + OdbcValue(value) + ";"; }

}  // namespace

std::string MsSqlConnectionString(const std::string& server, const std::string& database, const std::string& user,
                                  const std::string& password, const std::string& workstation) {
  std::string host, port;
  SplitHostPort(server, host, port);
  std::string s = "Driver={FreeTDS};" + Key("Server", host);
  if (!port.empty()) s += "Port=" + port + ";";
  s += Key("Database", database) + Key("UID", user) + Key("PWD", password) + Key("WSID", workstation);
  s += "TDS_Version=7.4;ClientCharset=UTF-8;";
  return s;
}

std::string MySqlConnectionString(const std::string& server, const std::string& user, const std::string& password) {
  std::string host, port;
  SplitHostPort(server, host, port);
  std::string s = "Driver={MariaDB Unicode};" + Key("Server", host);
  if (!port.empty()) s += "Port=" + port + ";";
  // NO_CACHE streams the rows of a forward-only result instead of holding them all.
  s += Key("UID", user) + Key("PWD", password) + "CharSet=utf8mb4;NO_CACHE=1;";
  return s;
}

std::string ConnectionStringForLog(std::string_view connection) {
  std::string out;
  std::size_t pos = 0;
  while (pos < connection.size()) {
    // One key=value pair; a braced value runs to its single closing brace.
    std::size_t eq = connection.find('=', pos);
    if (eq == std::string_view::npos) {
      out.append(connection.substr(pos));
      break;
    }
    const std::string key(connection.substr(pos, eq - pos));
    std::size_t end = eq + 1;
    if (end < connection.size() && connection[end] == '{') {
      ++end;
      // Runs to the closing brace, stepping over "}}" pairs, so a ";" inside the braces does not
      // end the value: {x;y} is one value. Without a closing brace the value reaches to the end of
      // the string.
      while (end < connection.size()) {
        if (connection[end] == '}') {
          if (end + 1 < connection.size() && connection[end + 1] == '}') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    }
    end = connection.find(';', end);
    if (end == std::string_view::npos) end = connection.size();
    // The comparison ignores case and blanks around the key, while the output keeps the key as
    // written.
    const std::string upper = AsciiUpperCase(Trim(key));
    if (upper == "PWD" || upper == "PASSWORD")
      out += key + "=***";
    else
      out.append(connection.substr(pos, end - pos));
    // A semicolon is written only where the input had one, so PWD={x;y};UID={a} becomes
    // PWD=***;UID={a}.
    if (end < connection.size()) out.push_back(';');
    pos = end + 1;
  }
  return out;
}

}  // namespace kv
