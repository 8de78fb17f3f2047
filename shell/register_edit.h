#pragma once

#include <string_view>

namespace core {
struct Machine;
}   // namespace core

namespace shell {

// Typed values of the register panel's edit box, by value label ("qa", "qfs", "qpc" ...).
// The edit box's length: 1 for a flag, IFF or the interrupt mode, 2 for a byte
// register, 4 for a 16-bit one; 0 for a label that is not edited.
int register_edit_length(std::string_view label);

// Writes the typed text into the register the label names, read by the box's
// length: one or two hex digits for a byte ("5" is 05h), up to four for a word
// ("abc" is 0ABCh), 0 or 1 for a flag or IFF, 0 to 2 for the mode. Empty or
// invalid text changes nothing. True when the value was written.
bool commit_register_edit(core::Machine& m, std::string_view label, std::string_view text);

}   // namespace shell
