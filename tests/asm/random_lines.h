#pragma once

// Random concrete lines for the assembler's patterns, shared by the peer test and
// the benchmark.
#include "asm/pattern_table.h"

#include <cstdio>
#include <random>
#include <string>

namespace asm_test {

inline std::string hex_number(int v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%0*Xh", digits, v);
    return buf;
}

// The field that the n-th "*" of an entry feeds: operand 1 is the first operand
// field of the encoding, operand 2 is always a byte (m).
inline assembler::Field operand_field(const assembler::PatternEntry& e, int star)
{
    if (star == 1) return assembler::Field::m;
    for (int i = 0; i < e.size; ++i)
        if (e.fields[static_cast<std::size_t>(i)].kind != assembler::Field::fixed)
            return e.fields[static_cast<std::size_t>(i)].kind;
    return assembler::Field::fixed;
}

// A concrete line for a pattern, with random operands in range.
inline std::string random_line(const assembler::PatternEntry& e, std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string out;
    int star = 0;
    for (char c : e.key) {
        if (c != '*') {
            out += c;
            continue;
        }
        switch (operand_field(e, star++)) {
        case assembler::Field::d: {
            const int d = pick(-128, 127);
            out += (d < 0 ? "-" : "+") + std::to_string(d < 0 ? -d : d);
            break;
        }
        case assembler::Field::rst: out += hex_number(8 * pick(0, 7), 2); break;
        case assembler::Field::e: {
            const int k = pick(-126, 129);
            out += k < 0 ? "$-" + std::to_string(-k) : "$+" + std::to_string(k);
            break;
        }
        case assembler::Field::word_lo:
        case assembler::Field::addr_lo: out += hex_number(pick(0, 65535), 4); break;
        default: out += hex_number(pick(0, 255), 2); break;
        }
    }
    return out;
}

}   // namespace asm_test
