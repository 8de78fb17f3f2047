#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The instruction patterns: 689 documented Z80 instructions in Zilog syntax and
// 440 undocumented ones, keyed by the operand pattern text ("LD A,(IX*)").
namespace assembler {

// What one byte of an encoding holds.
enum class Field : std::uint8_t {
    fixed,     // the byte itself
    n,         // operand 1, byte check
    m,         // operand 2, byte check
    d,         // operand 1, index displacement check
    word_lo,   // operand 1 low byte, word check (immediate 16-bit loads)
    word_hi,
    addr_lo,   // operand 1 low byte, address check
    addr_hi,
    e,     // relative jump displacement from operand 1 (the target)
    rst,   // C7h + operand 1, RST vector check
};

struct ByteField {
    Field kind = Field::fixed;
    std::uint8_t value = 0;
};

struct PatternEntry {
    std::string key;
    std::uint8_t size = 0;
    std::array<ByteField, 4> fields{};
    bool documented = true;
};

// The whole table, built once from the encoding rules.
const std::vector<PatternEntry>& pattern_table();

// The entry of an exact (case-sensitive) key, or nullptr.
const PatternEntry* find_pattern(std::string_view key);

}   // namespace assembler
