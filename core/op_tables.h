#pragma once

#include <array>
#include <cstdint>

// Length and T-states of every opcode of every prefix space: the executors take
// them from here, and the tests hold the executors to them.
//
// Where the core differs from the chip on purpose. Each row's mark stands beside
// the code that does it; the conformance tests list the same rows as the fields
// they leave out (tests/core/cpu_snapshot.h, zex_conformance.cpp).
//
//  mark  instructions                  the chip                 this core
//  (xy)  every step, unofficial off    X, Y follow the results  X, Y of F and F' hold one
//                                                               constant: set, clear with
//                                                               the FF defaults off
//  (sc)  SCF, CCF                      X, Y from A and the      X, Y from A alone
//                                      previous flags
//  (ng)  NEG and its duplicates        X, Y from the result     X, Y kept
//  (ld)  LDI, LDD, LDIR, LDDR          X, Y from A + the byte   X, Y kept
//  (cp)  CPI, CPD, CPIR, CPDR          X, Y from A - the byte   X, Y kept
//  (io)  INI, IND, INIR, INDR          H, P/V, C from the byte  S, Z, X, Y from B; N from
//        OUTI, OUTD, OTIR, OTDR        and C or L               bit 7 of the byte (for an
//                                                               output, the one at the new
//                                                               HL); H, P/V, C kept
//  (bt)  BIT n,r; BIT n,(HL);          X, Y from r, the address X, Y from the tested bit
//        BIT n,(IX+d)                  latch or IX+d's high     alone
//  (ht)  HALT                          PC past it, NOPs until   PC stays on it: every
//                                      an interrupt             further step executes it
namespace core {

namespace op {
constexpr std::uint8_t valid = 1;        // an instruction of this space
constexpr std::uint8_t unofficial = 2;   // runs only while opt_unofficial is on
constexpr std::uint8_t flow = 4;         // may set PC other than by its length
}   // namespace op

struct OpInfo {
    std::uint8_t length = 0;    // bytes PC advances, prefixes included (0 for HALT)
    std::uint8_t t = 0;         // T-states; for a branch, when not taken
    std::uint8_t t_taken = 0;   // T-states of a branch taken or a block step repeated
    std::uint8_t kind = 0;      // bits of namespace op
};

using OpTable = std::array<OpInfo, 256>;

namespace op_table_rules {

constexpr OpInfo plain(int length, int t)
{
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(t),
            static_cast<std::uint8_t>(t), op::valid};
}

constexpr OpInfo branch(int length, int t, int t_taken)
{
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(t),
            static_cast<std::uint8_t>(t_taken), op::valid | op::flow};
}

constexpr OpInfo undocumented(OpInfo i)
{
    i.kind |= op::unofficial;
    return i;
}

// Unprefixed T-states, Zilog timing; branches list the not-taken time here.
constexpr std::uint8_t main_t[256] = {
    4, 10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7, 4,    // 00
    8, 10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7, 4,    // 10
    7, 10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7, 4,    // 20
    7, 10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7, 4,    // 30
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // 40
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // 50
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // 60
    7, 7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7, 4,    // 70
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // 80
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // 90
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // A0
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,    // B0
    5, 10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7, 11,   // C0
    5, 10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7, 11,   // D0
    5, 10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7, 11,   // E0
    5, 10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7, 11,   // F0
};

constexpr std::uint8_t main_length[256] = {
    1, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,   // 00
    2, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1,   // 10
    2, 3, 3, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 2, 1,   // 20
    2, 3, 3, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 2, 1,   // 30
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 50
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 60
    1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 70: HALT keeps PC (ht)
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 90
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // A0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // B0
    1, 1, 3, 3, 3, 1, 2, 1, 1, 1, 3, 0, 3, 3, 2, 1,   // C0
    1, 1, 3, 2, 3, 1, 2, 1, 1, 1, 3, 2, 3, 0, 2, 1,   // D0
    1, 1, 3, 1, 3, 1, 2, 1, 1, 1, 3, 1, 3, 0, 2, 1,   // E0
    1, 1, 3, 1, 3, 1, 2, 1, 1, 1, 3, 1, 3, 0, 2, 1,   // F0
};

constexpr OpTable make_main()
{
    OpTable t{};
    for (int o = 0; o < 256; ++o) t[o] = plain(main_length[o], main_t[o]);
    for (int o : {0xCB, 0xDD, 0xED, 0xFD}) t[o] = OpInfo{};
    t[0x10] = branch(2, 8, 13);   // DJNZ
    t[0x18] = branch(2, 12, 12);
    for (int o : {0x20, 0x28, 0x30, 0x38}) t[o] = branch(2, 7, 12);
    t[0xC3] = branch(3, 10, 10);
    t[0xC9] = branch(1, 10, 10);
    t[0xCD] = branch(3, 17, 17);
    t[0xE9] = branch(1, 4, 4);
    for (int cc = 0; cc < 8; ++cc) {
        t[0xC0 + 8 * cc] = branch(1, 5, 11);    // RET cc
        t[0xC2 + 8 * cc] = branch(3, 10, 10);   // JP cc
        t[0xC4 + 8 * cc] = branch(3, 10, 17);   // CALL cc
        t[0xC7 + 8 * cc] = branch(1, 11, 11);   // RST
    }
    return t;
}

constexpr OpTable make_cb()
{
    OpTable t{};
    for (int o = 0; o < 256; ++o) {
        const bool memory = (o & 7) == 6;
        t[o] = plain(2, !memory ? 8 : (o & 0xC0) == 0x40 ? 12 : 15);
        if (o >= 0x30 && o <= 0x37) t[o] = undocumented(t[o]);   // SLL
    }
    return t;
}

constexpr OpTable make_ed()
{
    OpTable t{};
    for (int o = 0x40; o < 0x80; ++o) {
        const int low = o & 7, row = (o >> 3) & 7;
        switch (low) {
        case 0:   // IN r,(C); IN (C)
        case 1:   // OUT (C),r; OUT (C),0
            t[o] = plain(2, 12);
            if (row == 6) t[o] = undocumented(t[o]);
            break;
        case 2: t[o] = plain(2, 15); break;        // SBC/ADC HL,rr
        case 3: t[o] = plain(4, 20); break;        // LD (nn),rr / LD rr,(nn)
        case 4: t[o] = plain(2, 8); break;         // NEG
        case 5: t[o] = branch(2, 14, 14); break;   // RETN, RETI
        case 6: t[o] = plain(2, 8); break;         // IM
        case 7: t[o] = row < 4 ? plain(2, 9) : row < 6 ? plain(2, 18) : OpInfo{}; break;
        }
        // NEG, RETN and IM have undocumented duplicates beside their own bytes.
        const bool duplicate = (low == 4 && o != 0x44) || (low == 5 && o != 0x45 && o != 0x4D)
                               || (low == 6 && o != 0x46 && o != 0x56 && o != 0x5E);
        if (duplicate) t[o] = undocumented(t[o]);
    }
    for (int o : {0xA0, 0xA1, 0xA2, 0xA3, 0xA8, 0xA9, 0xAA, 0xAB}) t[o] = plain(2, 16);
    for (int o : {0xB0, 0xB1, 0xB2, 0xB3, 0xB8, 0xB9, 0xBA, 0xBB}) t[o] = branch(2, 16, 21);
    return t;
}

constexpr OpTable make_index()
{
    OpTable t{};
    t[0x09] = t[0x19] = t[0x29] = t[0x39] = plain(2, 15);
    t[0x21] = plain(4, 14);
    t[0x22] = t[0x2A] = plain(4, 20);
    t[0x23] = t[0x2B] = plain(2, 10);
    t[0x34] = t[0x35] = plain(3, 23);
    t[0x36] = plain(4, 19);
    for (int r : {0, 1, 2, 3, 4, 5, 7}) {
        t[0x46 + 8 * r] = plain(3, 19);   // LD r,(IX+d)
        t[0x70 + r] = plain(3, 19);       // LD (IX+d),r
    }
    for (int op = 0; op < 8; ++op) {
        t[0x86 + 8 * op] = plain(3, 19);   // ALU A,(IX+d)
        t[0x84 + 8 * op] = t[0x85 + 8 * op] = undocumented(plain(2, 8));
    }
    t[0xE1] = plain(2, 14);
    t[0xE3] = plain(2, 23);
    t[0xE5] = plain(2, 15);
    t[0xE9] = branch(2, 8, 8);
    t[0xF9] = plain(2, 10);
    for (int o : {0x24, 0x25, 0x2C, 0x2D}) t[o] = undocumented(plain(2, 8));
    t[0x26] = t[0x2E] = undocumented(plain(3, 11));
    for (int d = 0; d < 8; ++d) {
        for (int s = 0; s < 8; ++s) {
            const bool uses_half = d == 4 || d == 5 || s == 4 || s == 5;
            if (d != 6 && s != 6 && uses_half) t[0x40 + 8 * d + s] = undocumented(plain(2, 8));
        }
    }
    return t;
}

constexpr OpTable make_index_cb()
{
    OpTable t{};
    for (int o = 0; o < 256; ++o) {
        t[o] = plain(4, (o & 0xC0) == 0x40 ? 20 : 23);
        if ((o & 7) != 6 || o == 0x36) t[o] = undocumented(t[o]);
    }
    return t;
}

}   // namespace op_table_rules

// Compile-time values, so that an executor specialised for one opcode reads its
// length and T-states as constants.
inline constexpr OpTable main_ops = op_table_rules::make_main();           // prefixes not valid
inline constexpr OpTable cb_ops = op_table_rules::make_cb();               // CB xx
inline constexpr OpTable ed_ops = op_table_rules::make_ed();               // ED xx
inline constexpr OpTable index_ops = op_table_rules::make_index();         // DD xx, FD xx; not CB
inline constexpr OpTable index_cb_ops = op_table_rules::make_index_cb();   // DD CB d xx

}   // namespace core
