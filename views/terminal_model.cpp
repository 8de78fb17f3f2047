/*
 * Parses the terminals' send commands, keeps the input queue with one kind byte per queued byte,
 * renders that queue as one line and turns output bytes into wrapped display text. queue_bytes
 * keeps interm_queue and interm_kinds the same length, and queue_display relies on that to pick
 * each byte's form. output_text carries its line state in OutputLine across calls, so consecutive
 * appends wrap and join as one stream.
 */
#include "views/terminal_model.h"

#include "core/hex_text.h"
#include "platform/number_text.h"
#include "shell/run/port_io.h"
#include "views/value_prompt.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace views {
namespace {

// Blanks removed, one leading and one trailing comma dropped, split at the commas;
// none when nothing is left or an item is empty.
std::optional<std::vector<std::string>> split_items(std::string_view answer)
{
    // Every space is dropped, even inside an item, so "1 2" reads as "12".
    std::string t;
    for (char c : answer)
        if (c != ' ') t += c;
    if (!t.empty() && t.front() == ',') t.erase(0, 1);
    if (!t.empty() && t.back() == ',') t.pop_back();
    if (t.empty()) return std::nullopt;
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = t.find(',', start);
        // For the last item npos is passed as the length, which takes the rest of the string.
        items.push_back(t.substr(start, comma == std::string::npos ? comma : comma - start));
        // One empty item, as in "1,,2", refuses the whole answer.
        if (items.back().empty()) return std::nullopt;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

}   // namespace

std::optional<std::string> parse_hex_bytes(std::string_view answer)
{
    const auto items = split_items(answer);
    if (!items) return std::nullopt;
    std::string bytes;
    for (const std::string& item : *items) {
        // A negative prompt_value refuses the whole list, so a partly valid answer gives no bytes
        // at all.
        const int v = prompt_value(item);
        if (v < 0) return std::nullopt;
        bytes += static_cast<char>(v);
    }
    return bytes;
}

std::optional<std::string> parse_dec_bytes(std::string_view answer)
{
    const auto items = split_items(answer);
    if (!items) return std::nullopt;
    std::string bytes;
    for (const std::string& item : *items) {
        // Compared as a double: a value too large for any integer is refused here,
        // never converted.
        const double v = platform::round_half_even(platform::leading_number(item));
        // The negated test also refuses NaN. For example, 2.5 rounds to 2, while 255.5 rounds to
        // 256 and is refused.
        if (!(v >= 0 && v <= 255)) return std::nullopt;
        bytes += static_cast<char>(static_cast<int>(v));
    }
    return bytes;
}

void queue_bytes(shell::PortDevices& d, std::string_view bytes, char kind)
{
    d.interm_queue.append(bytes);
    d.interm_kinds.append(bytes.size(), kind);
}

std::string queue_display(std::string_view queue, std::string_view kinds)
{
    std::string out;
    bool in_text = false;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // A byte past the end of kinds is shown as text.
        const char kind = i < kinds.size() ? kinds[i] : queued::text;
        const auto byte = static_cast<unsigned char>(queue[i]);
        if (kind == queued::text) {
            if (!in_text) {
                // For example, bytes 'A', 'B' and 10 with kinds text, text, dec give "AB",10.
                if (!out.empty()) out += ',';
                out += '"';
                in_text = true;
            }
            out += static_cast<char>(byte);
            continue;
        }
        if (in_text) out += '"';
        in_text = false;
        if (!out.empty()) out += ',';
        out += kind == queued::hex ? core::hex2(byte) : std::to_string(byte);
    }
    if (in_text) out += '"';
    return out;
}

QString output_text(std::string_view bytes, OutputLine& line, int columns)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size() + bytes.size() / std::max(columns, 1)));
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char previous = std::exchange(line.previous, c);
        if (b == '\n' || b == '\r') {
            // An LF right after a CR is skipped, so CR LF ends only one line. previous is updated
            // first, so this also holds when the pair is split across two calls.
            if (b == '\n' && previous == '\r') continue;
            out += QLatin1Char('\n');
            line.column = 0;
            continue;
        }
        // Wrapping waits for the next shown byte, so a line of exactly columns characters followed
        // by a CR gets one line break, not two.
        if (line.column >= columns) {
            out += QLatin1Char('\n');
            line.column = 0;
        }
        if (b == '\t') out += QLatin1Char('\t');
        else if (b < 32 || (b >= 127 && b < 160)) out += QChar(0xB7);
        else out += QChar(b);
        ++line.column;
    }
    return out;
}

void switch_output_off(shell::PortDevices& d)
{
    d.outterm_on = false;
    // Both switch-off functions reset the port to 0 and discard what the terminal held.
    d.outterm_port = 0;
    d.outterm_text.clear();
}

void switch_input_off(shell::PortDevices& d)
{
    d.interm_on = false;
    d.interm_port = 0;
    d.interm_queue.clear();
    d.interm_kinds.clear();
}

}   // namespace views
