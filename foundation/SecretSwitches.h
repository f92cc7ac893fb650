#pragma once
// Switches whose values are secrets (the password switches of the command line). Every
// text that shows, traces or logs a command line or an option string goes through
// MaskSecretSwitches, so that no password reaches a trace, a log or a listing.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The job side registers its password switches ("/XAQP=", ...) before anything is
// traced; compared without regard to case.
void SetSecretSwitchTexts(std::vector<std::string> texts);
// The same as a source asked on the first use: a start that masks nothing (the usage
// text) then never builds the list.
using SecretSwitchSource = const std::vector<std::string>& (*)();
void SetSecretSwitchSource(SecretSwitchSource source);
std::vector<std::string> SecretSwitchTexts();

// The text with the value after every occurrence of one of the switches replaced by
// "***"; a value ends at one of the terminators or at the end of the text. An empty
// value stays empty.
std::string MaskSwitchValues(std::string_view text, const std::vector<std::string>& switches,
                             std::string_view terminators);
// The same with the registered switches.
std::string MaskSecretSwitches(std::string_view text, std::string_view terminators);
// The password of every address "smb://user:password@host/..." in the text replaced by
// "***"; the user part ends at the first "/" or terminator after "smb://" (a blank
// separates the words of a command line, not the bytes of one argument).
std::string MaskAddressPasswords(std::string_view text, std::string_view terminators = " \t");

}  // namespace kv
