#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The instruction builder of the interactive assembler editor: twelve groups of
// instruction templates whose lower-case words are placeholders, filled in order
// from a picker of fixed choices or from a keypad (hexadecimal, decimal or a
// label of the listing).
//
//   InstructionBuilder b;  b.start("LD r, n");        // placeholder "r"
//   b.pick("B");                                       // "LD B, n", placeholder "n"
//   b.keypad.entry = "5";  b.accept({});               // "LD B, 05H", complete
namespace asmedit {

struct TemplateGroup {
    const char* name;
    std::vector<const char*> templates;   // display order: left to right, three a row
};

// The twelve groups in the order of the group list (145 templates in all).
const std::array<TemplateGroup, 12>& template_groups();

// The first placeholder left in an instruction: its lower-case letters up to the
// next comma ("d" for "LD (IX+d), n", "e" for "JR NZ, e"); "" when complete.
std::string first_placeholder(std::string_view instruction);

// "n", "d", "nn" and "e" are typed on the keypad; the others are picked.
bool is_keypad_placeholder(std::string_view placeholder);

// The picker's eight cells for a placeholder, filled from the first; "" is an empty cell.
std::array<std::string, 8> picker_choices(std::string_view placeholder);

// Every occurrence of `what` replaced by `with` (exact, case-sensitive).
std::string replace_all(std::string text, std::string_view what, std::string_view with);

enum class KeypadMode { hex = 0, dec = 1, lab = 2 };

namespace key {
// Keypad keys by index: 0-9 digits, 10-15 "A".."F", then the rest.
constexpr int minus = 16, label = 17, hex = 18, dec = 19, lab = 20, clear = 21, accept = 22;
constexpr int count = 23;
}   // namespace key

// The caption of keypad key 0..22.
const char* keypad_caption(int key);

struct Keypad {
    std::string entry;   // at most five characters as typed
    KeypadMode keypad_mode = KeypadMode::hex;
};

// Every key but ACCEPT: edits the entry and the mode.
void keypad_press(Keypad& k, int key);

struct Accepted {
    std::string placeholder;   // the text to replace: the placeholder, or "+d"
    std::string text;          // what replaces it
    int label_line = 0;        // the listing line whose label was chosen (1-based), or 0
};

// ACCEPT: tests the entry against the placeholder and mode. Short hexadecimal
// entries are zero-filled in the entry itself first, so a refused entry stays in
// that form. A relative jump's distance is written from the instruction's own
// address ("$+05H", "$-7EH", "$+129"), which is what the assembler reads as the
// intended target. `labels` are the listing's labels, line 1 first.
std::optional<Accepted> keypad_accept(Keypad& k, std::string_view placeholder,
                                      const std::vector<std::string>& labels);

// The instruction being built.
struct InstructionBuilder {
    std::string lininst;
    Keypad keypad;

    void start(std::string_view template_text);
    std::string placeholder() const { return first_placeholder(lininst); }
    bool complete() const { return !lininst.empty() && placeholder().empty(); }
    // A picker choice for the current placeholder; an empty cell changes nothing.
    bool pick(std::string_view choice);
    // ACCEPT on the keypad; the line whose label was used, or 0, when accepted.
    std::optional<int> accept(const std::vector<std::string>& labels);
};

}   // namespace asmedit
