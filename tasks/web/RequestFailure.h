#pragma once
// The failure texts of the HTML part's requests, by the kind of failure.
#include <string>

#include "platform/Status.h"

namespace kv {

// The standard reason phrase of an HTTP status ("Not Found"); "" for an unknown one.
std::string ReasonPhrase(int status);
// The text of a failed request:
//   #0 HTTP error status: "Protokollfehler - Status-Code: #0 / 404 / Status-Info: Not Found"
//   #1 connection closed: "Verbindung vom Server beendet - Status-Code: #1 / Status-Info: Connection closed"
//   #2 socket failure:    "v.<version> Socketfehler - Status-Code: #2 / <code> / Status-Info: <text>"
//   #3 other failure of the client: "Ausnahmefehler - Status-Code: #3 / Status-Info: <text>"
//   #5 the address could not be prepared: "Fehler-Info: #5 / <text>"
std::string RequestFailureText(const Status& failure);

}  // namespace kv
