#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace shell {
struct PortDevices;
}   // namespace shell

// The output and input terminals of the devices window: what the send commands
// accept, how the input queue reads on screen, how output bytes become text.
namespace views {

// How a queued byte was typed (one character of this code per byte in interm_kinds).
namespace queued {
constexpr char text = 0, hex = 1, dec = 2;
}   // namespace queued

// "Send Hex Bytes": comma-separated items of one or two hex digits, blanks ignored,
// one leading and one trailing comma dropped. None when any item is wrong.
std::optional<std::string> parse_hex_bytes(std::string_view answer);
// "Send Dec Bytes": items read by their leading number (an item without one is 0),
// rounded half to even, each within 0-255. None when any item is wrong.
std::optional<std::string> parse_dec_bytes(std::string_view answer);

// Appends bytes of one kind to the queue and its kinds together.
void queue_bytes(shell::PortDevices& d, std::string_view bytes, char kind);

// The queue as one line: text runs in double quotes, hex bytes as two digits,
// decimal bytes as numbers, joined by commas.
std::string queue_display(std::string_view queue, std::string_view kinds);

// Where the output terminal's display stands: the byte shown last (0 for none), so
// that a CR LF split between two appends still ends one line, and the characters
// already on its last line.
struct OutputLine {
    char previous = 0;
    int column = 0;
};

// Output bytes as the terminal shows them: CR, LF and CR LF each end a line, a TAB
// stays, other control bytes show as the middle dot, the rest as Latin-1. A line that
// reaches `columns` characters goes on in the next, so that no line of the display
// grows without end and an append costs the same whatever came before.
QString output_text(std::string_view bytes, OutputLine& line, int columns);

// Switching a terminal off empties what it holds and puts it on port 0.
void switch_output_off(shell::PortDevices& d);
void switch_input_off(shell::PortDevices& d);

}   // namespace views
