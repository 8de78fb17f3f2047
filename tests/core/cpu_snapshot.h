/*
 * Captures a machine's registers, interrupt state, halt state and clock count as one Snapshot,
 * writes a Snapshot back into a machine, and reports how two snapshots differ as text. A
 * comparison first asks ignored_flags which bits of F to drop for the instruction's opcode key.
 * ignored_flags scans the patterns in flag_masks and tests each one with key_matches. That mask
 * then goes to differences, which compares every field and returns an empty string when all of
 * them agree.
 */
#pragma once

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

// The registers and counters the public suites record, in one comparable value,
// and the differences the suites are allowed to show, each with its reason.
namespace core_conformance {

// Register pairs are packed high byte first, so A sits in bits 8 to 15 of af and F in bits 0 to 7.
// When snapshot_of fills it, iff1, iff2 and halted hold 0 or 1.
struct Snapshot {
    unsigned af = 0, bc = 0, de = 0, hl = 0, af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    unsigned ix = 0, iy = 0, sp = 0, pc = 0, i = 0, r = 0, iff1 = 0, iff2 = 0, im = 0;
    unsigned halted = 0;
    long long tstates = 0;
};

// tstates is read from clock_cycles, so a comparison checks the time taken as well as the
// registers.
inline Snapshot snapshot_of(const core::Machine& m)
{
    Snapshot s;
    s.af = m.reg_a << 8 | m.f;
    s.bc = m.bc();
    s.de = m.de();
    s.hl = m.hl();
    s.af2 = m.alt_a << 8 | m.alt_f;
    s.bc2 = m.alt_b << 8 | m.alt_c;
    s.de2 = m.alt_d << 8 | m.alt_e;
    s.hl2 = m.alt_h << 8 | m.alt_l;
    s.ix = m.reg_ix;
    s.iy = m.reg_iy;
    s.sp = m.reg_sp;
    s.pc = m.reg_pc;
    s.i = m.reg_i;
    s.r = m.reg_r;
    s.iff1 = m.iff1;
    s.iff2 = m.iff2;
    s.im = m.int_mode;
    s.halted = m.halted;
    s.tstates = m.clock_cycles;
    return s;
}

// The casts cut each value to the width of its register, so bits above 8 or 16 are dropped.
// tstates is not written back, and clock_cycles, memory and ports are left as they were.
inline void load_snapshot(core::Machine& m, const Snapshot& s)
{
    m.reg_a = static_cast<std::uint8_t>(s.af >> 8);
    m.f = static_cast<std::uint8_t>(s.af);
    m.set_bc(s.bc);
    m.set_de(s.de);
    m.set_hl(s.hl);
    m.alt_a = static_cast<std::uint8_t>(s.af2 >> 8);
    m.alt_f = static_cast<std::uint8_t>(s.af2);
    m.alt_b = static_cast<std::uint8_t>(s.bc2 >> 8);
    m.alt_c = static_cast<std::uint8_t>(s.bc2);
    m.alt_d = static_cast<std::uint8_t>(s.de2 >> 8);
    m.alt_e = static_cast<std::uint8_t>(s.de2);
    m.alt_h = static_cast<std::uint8_t>(s.hl2 >> 8);
    m.alt_l = static_cast<std::uint8_t>(s.hl2);
    m.reg_ix = static_cast<std::uint16_t>(s.ix);
    m.reg_iy = static_cast<std::uint16_t>(s.iy);
    m.reg_sp = static_cast<std::uint16_t>(s.sp);
    m.reg_pc = static_cast<std::uint16_t>(s.pc);
    m.reg_i = static_cast<std::uint8_t>(s.i);
    m.reg_r = static_cast<std::uint8_t>(s.r);
    m.iff1 = s.iff1 != 0;
    m.iff2 = s.iff2 != 0;
    m.int_mode = static_cast<std::uint8_t>(s.im);
    m.halted = s.halted != 0;
}

// Flag bits of F not compared for an instruction, and why. Keys are the opcode
// bytes as the suites name them ("ed a2", "dd cb __ 46"), "x" standing for any
// hex digit, separated by commas.
struct FlagMask {
    const char* opcodes;
    // These bits of F are left out of the comparison for any opcode the list names.
    std::uint8_t ignored;
    const char* reason;
};

constexpr std::uint8_t xy = core::flag::x | core::flag::y;
// Every bit of F except Z; used where only Z is expected to follow the chip.
constexpr std::uint8_t all_but_z = static_cast<std::uint8_t>(~core::flag::z);

inline const FlagMask flag_masks[] = {
    {"37,3f,dd 37,dd 3f,fd 37,fd 3f", xy,
     "SCF and CCF copy X and Y from A alone; the chip also mixes in the flags of the "
     "previous instruction"},
    {"ed 44,ed 4c,ed 54,ed 5c,ed 64,ed 6c,ed 74,ed 7c", xy,
     "NEG leaves X and Y as they were; the chip copies them from the result"},
    {"ed a0,ed a8,ed b0,ed b8", xy,
     "LDI, LDD, LDIR and LDDR leave X and Y as they were; the chip takes them from A plus "
     "the byte moved"},
    {"ed a1,ed a9,ed b1,ed b9", xy,
     "CPI, CPD, CPIR and CPDR leave X and Y as they were; the chip takes them from A minus "
     "the byte"},
    {"ed a2,ed aa,ed b2,ed ba,ed a3,ed ab,ed b3,ed bb", all_but_z,
     "block input and output: only Z is the chip's; S, X and Y come from B, N from the "
     "byte, and H, P/V and C stay as they were"},
    {"cb 4x,cb 5x,cb 6x,cb 7x", xy,
     "BIT n,r and BIT n,(HL) take X and Y from the tested bit alone; the chip copies bits "
     "3 and 5 of r, or of its internal address latch for (HL)"},
    {"dd cb __ 4x,dd cb __ 5x,dd cb __ 6x,dd cb __ 7x,fd cb __ 4x,fd cb __ 5x,fd cb __ 6x,"
     "fd cb __ 7x",
     xy,
     "BIT n,(IX+d) takes X and Y from the tested bit; the chip takes them from the high "
     "byte of IX+d"},
};

// Compares a key with one pattern character by character, and both must be the same length. An 'x'
// in the pattern accepts any hex digit, so "cb 4x" matches "cb 4f" but not "cb 4". Every other
// character, "_" included, must appear exactly as written.
inline bool key_matches(std::string_view pattern, std::string_view key)
{
    if (pattern.size() != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (pattern[i] != key[i] && !(pattern[i] == 'x' && std::isxdigit(key[i]))) return false;
    }
    return true;
}

// The flag bits not compared for the instruction named by key, and the reasons.
inline std::uint8_t ignored_flags(std::string_view key, std::string* reasons = nullptr)
{
    // Each mask's list is split at commas. The first matching pattern adds that mask's bits and
    // reason and ends the scan of that list, so one key can still collect bits from several masks.
    // For example, "ed b2" matches the block input and output entry and gets all_but_z.
    std::uint8_t ignored = 0;
    for (const FlagMask& mask : flag_masks) {
        std::string_view list = mask.opcodes;
        while (!list.empty()) {
            const auto comma = list.find(',');
            const std::string_view one = list.substr(0, comma);
            if (key_matches(one, key)) {
                ignored |= mask.ignored;
                if (reasons != nullptr) *reasons += std::string(mask.reason) + "\n";
                break;
            }
            // After the last pattern, find returns npos, so the list is emptied to end the loop
            // instead of being sliced past its end.
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    return ignored;
}

// Field by field, with the ignored flag bits cleared on both sides; empty when
// equal, else one line per differing field.
inline std::string differences(const Snapshot& want, const Snapshot& got, std::uint8_t ignored)
{
    std::ostringstream out;
    // Every value is printed in hex, the T-state counts included.
    out << std::hex;
    auto field = [&](const char* name, long long w, long long g) {
        if (w != g) out << name << " expected " << w << " got " << g << "\n";
    };
    // keep holds the whole high byte, so A is always compared, and it clears the ignored bits of
    // F. With all_but_z, only A and the Z bit of F are compared.
    const unsigned keep = 0xFF00u | static_cast<std::uint8_t>(~ignored);
    field("AF", want.af & keep, got.af & keep);
    field("BC", want.bc, got.bc);
    field("DE", want.de, got.de);
    field("HL", want.hl, got.hl);
    field("AF'", want.af2, got.af2);
    field("BC'", want.bc2, got.bc2);
    field("DE'", want.de2, got.de2);
    field("HL'", want.hl2, got.hl2);
    field("IX", want.ix, got.ix);
    field("IY", want.iy, got.iy);
    field("SP", want.sp, got.sp);
    field("PC", want.pc, got.pc);
    field("I", want.i, got.i);
    field("R", want.r, got.r);
    field("IFF1", want.iff1, got.iff1);
    field("IFF2", want.iff2, got.iff2);
    field("IM", want.im, got.im);
    field("halted", want.halted, got.halted);
    field("T-states", want.tstates, got.tstates);
    return out.str();
}

}   // namespace core_conformance
