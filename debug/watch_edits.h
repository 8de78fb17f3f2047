#pragma once

#include "debug/watch_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What the two watch dialogs decide: a new user variable from the typed texts, and
// the bytes of a new value for a variable.
namespace debug {

enum class EditBox { none, name, type, address, variable, hex, dec };

struct NewVariable {
    std::string message;   // "" when accepted
    EditBox focus = EditBox::none;
    WatchEntry entry;
};

// The add dialog's checks, in order: room in the list, a name, not a name of the
// list (after lower casing), no "," (watch.dat cannot hold one), one of the five type
// names, and an address of one to four hex digits (of a longer text the last four count).
NewVariable check_new_variable(std::string_view name, std::string_view type_text,
                               std::string_view address_text, const WatchList& list);

struct NewValue {
    std::string message;   // "" when accepted
    std::array<std::uint8_t, 4> bytes{};
    int size = 0;   // bytes to write, least significant first
};

// The bytes of the value typed in one of the two boxes (the hex box when filled).
NewValue new_variable_value(basic::BasicType type, std::string_view hex_text,
                            std::string_view dec_text);

}   // namespace debug
