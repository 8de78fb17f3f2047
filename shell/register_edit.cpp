/*
 * Maps the register panel's value labels to Machine fields and turns typed hex text into writes to
 * them. Byte and word registers are found through two tables of member pointers, flags through
 * their letter's place in flag_letters, and IFF1, IFF2 and the interrupt mode by name.
 * commit_register_edit calls register_edit_length and uses its result to choose the parse, so a
 * label this length gives 0 is never written.
 */
#include "shell/register_edit.h"

#include "core/hex_text.h"
#include "core/machine.h"
#include "platform/plain_text.h"

#include <array>
#include <cstdint>
#include <string>

namespace shell {

namespace {

// One label and the 8-bit Machine member it edits, written through m.*reg.
struct ByteRegister {
    std::string_view label;
    std::uint8_t core::Machine::*reg;
};
// Searched linearly by label; register_edit_length checks this table before the word and flag
// ones, so a label listed here would win over any later match.
constexpr std::array<ByteRegister, 16> byte_registers = {{
    {"qa", &core::Machine::reg_a},
    {"qb", &core::Machine::reg_b},
    {"qc", &core::Machine::reg_c},
    {"qd", &core::Machine::reg_d},
    {"qe", &core::Machine::reg_e},
    {"qh", &core::Machine::reg_h},
    {"ql", &core::Machine::reg_l},
    {"qqa", &core::Machine::alt_a},
    {"qqb", &core::Machine::alt_b},
    {"qqc", &core::Machine::alt_c},
    {"qqd", &core::Machine::alt_d},
    {"qqe", &core::Machine::alt_e},
    {"qqh", &core::Machine::alt_h},
    {"qql", &core::Machine::alt_l},
    {"qi", &core::Machine::reg_i},
    {"qr", &core::Machine::reg_r},
}};

struct WordRegister {
    std::string_view label;
    std::uint16_t core::Machine::*reg;
};
constexpr std::array<WordRegister, 4> word_registers = {{
    {"qix", &core::Machine::reg_ix},
    {"qiy", &core::Machine::reg_iy},
    {"qsp", &core::Machine::reg_sp},
    {"qpc", &core::Machine::reg_pc},
}};

// Flag labels after their "qf" or "qqf", from bit 7 down to bit 0.
constexpr std::string_view flag_letters = "szyhxpnc";

// The bit of a flag label in F (main) or F' (alternate); -1 when it is none.
int flag_bit(std::string_view label, bool& alternate)
{
    // "qqf" is tested first because "qf" alone would not match it; for "qqfc" alternate is true,
    // the size check passes (4 == 3 + 1), 'c' is at index 7 of flag_letters and the bit is 7 - 7 =
    // 0, while "qfs" gives bit 7.
    alternate = label.starts_with("qqf");
    const std::string_view prefix = alternate ? "qqf" : "qf";
    if (!label.starts_with(prefix) || label.size() != prefix.size() + 1) return -1;
    const auto at = flag_letters.find(label.back());
    return at == std::string_view::npos ? -1 : 7 - static_cast<int>(at);
}

// The last `digits` characters of the text behind a row of zeros, upper-cased.
std::string padded_upper(std::string_view text, std::size_t digits)
{
    // Text "abc" with 4 digits becomes "000abc", whose last four characters give "0ABC"; text
    // longer than digits keeps only its last digits characters.
    const std::string t = std::string(digits - 1, '0') + std::string(text);
    return text::to_upper(std::string_view(t).substr(t.size() - digits));
}

}   // namespace

int register_edit_length(std::string_view label)
{
    for (const ByteRegister& r : byte_registers)
        if (r.label == label) return 2;
    for (const WordRegister& r : word_registers)
        if (r.label == label) return 4;
    bool alternate = false;
    if (flag_bit(label, alternate) >= 0) return 1;
    if (label == "qiff1" || label == "qiff2" || label == "qimode") return 1;
    return 0;
}

bool commit_register_edit(core::Machine& m, std::string_view label, std::string_view text)
{
    const int length = register_edit_length(label);
    // Empty text is refused here, before any parse.
    if (text.empty() || length == 0) return false;
    if (length == 4) {
        const int v = core::hex4_value(padded_upper(text, 4));
        if (v < 0) return false;
        for (const WordRegister& r : word_registers)
            if (r.label == label) m.*r.reg = static_cast<std::uint16_t>(v);
        return true;
    }
    // Length 1 labels (flags, IFFs, mode) also take this two-digit parse, so "1" is read as "01";
    // a negative result means the text was not hex and nothing is written.
    const int v = core::hex2_value(padded_upper(text, 2));
    if (v < 0) return false;
    if (length == 2) {
        for (const ByteRegister& r : byte_registers)
            if (r.label == label) m.*r.reg = static_cast<std::uint8_t>(v);
        return true;
    }
    if (label == "qimode") {
        // Mode 3 or more is refused and leaves int_mode unchanged.
        if (v > 2) return false;
        m.int_mode = static_cast<std::uint8_t>(v);
        return true;
    }
    // Only the IFFs and the flags reach this point, and both take just 0 or 1.
    if (v > 1) return false;
    if (label == "qiff1") {
        m.iff1 = v == 1;
        return true;
    }
    if (label == "qiff2") {
        m.iff2 = v == 1;
        return true;
    }
    bool alternate = false;
    const int bit = flag_bit(label, alternate);
    std::uint8_t& f = alternate ? m.alt_f : m.f;
    // Clears the flag's bit and ors in v; with f = 0x00, label "qfz" (bit 6) and text "1", f
    // becomes 0x40.
    f = static_cast<std::uint8_t>((f & ~(1u << bit)) | (static_cast<unsigned>(v) << bit));
    return true;
}

}   // namespace shell
