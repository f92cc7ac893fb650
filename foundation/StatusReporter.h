#pragma once
// The status reporter for a central dashboard. A report never leaves the computer.
// So far only what the foundation's start-up and shut-down call; they do nothing yet.
#include <string>

namespace kv {

// Chooses the dashboard address ("default" or empty: the program INI's setting).
void MeldungServer(const std::string& server);
// Closes an open report session with its final kind.
void MeldungFinal();
// Tick handler of the status reporter's timer xDashBoard.
void MeldungSendTimer();

}  // namespace kv
