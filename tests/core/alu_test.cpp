/*
 * Checks the core ALU helpers against fixed cases and exhaustive sweeps. The flag tables are
 * compared with the single-flag setters for every byte. Accumulator, increment, rotate, shift, BIT
 * and 16-bit operations are checked for their result and flags. ADC and SBC are compared with the
 * reference half-carry and overflow helpers for every A, operand and carry. Each case seeds A or
 * HL and F on a fresh Machine, calls one helper and compares the outcome; a final test ties
 * changes to X and Y to opt_unofficial.
 */
#include <gtest/gtest.h>

#include "core/alu.h"
#include "core/flag_tables.h"
#include "core/flags.h"
#include "core_test_util.h"

using namespace core;
using namespace core_test;

namespace {

// Short names let the case tables read as flag lists.
constexpr std::uint8_t s = flag::s, z = flag::z, h = flag::h, pv = flag::pv, n = flag::n,
                       c = flag::c, x = flag::x, y = flag::y;

}   // namespace

TEST(FlagTables, AgreeWithTheSingleFlagRulesForEveryByte)
{
    auto m = std::make_unique<Machine>();
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        // F is cleared for every byte, so the flags reflect v alone. sz53 is compared before
        // parity is added, and szxyp after.
        m->f = 0;
        set_zf(*m, v);
        set_sf(*m, v);
        set_xf(*m, v);
        set_yf(*m, v);
        EXPECT_EQ(m->f, sz53[v]);
        set_parity(*m, v);
        EXPECT_EQ(m->f, szxyp[v]);
    }
}

TEST(Alu, AccumulatorOperationsSetResultAndFlags)
{
    // The trailing underscores are needed because and, or and xor are C++ alternative tokens.
    enum class Op { add, adc, sub, sbc, and_, or_, xor_, cp };
    struct Case {
        Op op;
        // carry is written as F's whole value on entry; result is A afterwards.
        int a, v, carry, result, flags;
    };
    // Example: 0x7F + 0x01 = 0x80, so S is set. The low nibble F + 1 carries, which sets H. Two
    // positive operands give a negative result, which sets P/V.
    const Case cases[] = {
        {Op::add, 0x7F, 0x01, 0, 0x80, s | h | pv},   // signed overflow
        {Op::add, 0xFF, 0x01, 0, 0x00, z | h | c},    // carry out, zero
        {Op::add, 0x80, 0x80, 0, 0x00, z | pv | c},   // two negatives
        {Op::adc, 0x0F, 0x00, 1, 0x10, h},            // carry in makes the half carry
        {Op::adc, 0x7F, 0x00, 1, 0x80, s | h | pv},
        {Op::sub, 0x80, 0x01, 0, 0x7F, h | pv | n},
        {Op::sub, 0x00, 0x01, 0, 0xFF, s | h | n | c},
        {Op::sbc, 0x00, 0x00, 1, 0xFF, s | h | n | c},
        {Op::and_, 0xF0, 0x0F, 1, 0x00, z | h | pv},   // H set, C cleared
        {Op::or_, 0x80, 0x01, 1, 0x81, s | pv},
        {Op::xor_, 0x5A, 0x5A, 0, 0x00, z | pv},
        {Op::cp, 0x00, 0x28, 0, 0x00, s | h | n | c},   // A kept
        {Op::cp, 0x42, 0x42, 1, 0x42, z | n},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.op) << " " << std::hex << k.a << "," << k.v);
        auto m = std::make_unique<Machine>();
        m->reg_a = static_cast<std::uint8_t>(k.a);
        m->f = static_cast<std::uint8_t>(k.carry);
        switch (k.op) {
        case Op::add: alu_add(*m, k.v); break;
        case Op::adc: alu_adc(*m, k.v); break;
        case Op::sub: alu_sub(*m, k.v); break;
        case Op::sbc: alu_sbc(*m, k.v); break;
        case Op::and_: alu_and(*m, k.v); break;
        case Op::or_: alu_or(*m, k.v); break;
        case Op::xor_: alu_xor(*m, k.v); break;
        case Op::cp: alu_cp(*m, k.v); break;
        }
        EXPECT_EQ(m->reg_a, k.result);
        EXPECT_EQ(documented_flags(*m), k.flags);
    }
}

// The sweep runs 2 × 256 × 256 × 2 = 262,144 cases and counts mismatches, so a broken rule gives
// one failure instead of thousands.
TEST(Alu, CarryingOperationsMatchTheSingleFlagRulesForEveryOperand)
{
    // H and P/V of ADC and SBC against the reference helpers, every A, v and carry.
    auto want = std::make_unique<Machine>();
    auto got = std::make_unique<Machine>();
    int mismatches = 0;
    for (int carry = 0; carry < 2; ++carry) {
        for (int a = 0; a < 256; ++a) {
            for (int v = 0; v < 256; ++v) {
                for (bool subtract : {false, true}) {
                    // Both machines start from the same F. want gets A explicitly through the
                    // reference helpers, while got runs the real instruction on reg_a.
                    want->f = got->f = static_cast<std::uint8_t>(carry);
                    got->reg_a = static_cast<std::uint8_t>(a);
                    if (subtract) {
                        halfborrow_sbc(*want, a, v);
                        overflow_sbc(*want, a, v);
                        alu_sbc(*got, v);
                    } else {
                        halfcarry_adc(*want, a, v);
                        overflow_adc(*want, a, v);
                        alu_adc(*got, v);
                    }
                    // Example: a = 0, v = 0, carry = 1 while subtracting gives sum = −1. A must
                    // then be 0xFF, with C set because sum < 0.
                    const int sum = subtract ? a - v - carry : a + v + carry;
                    // Only H and P/V come from the reference helpers; A and C are checked against
                    // the plain sum.
                    mismatches += (got->f & (h | pv)) != (want->f & (h | pv));
                    mismatches += got->reg_a != (sum & 0xFF);
                    mismatches += (got->f & c) != (sum < 0 || sum > 255 ? c : 0);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Alu, IncrementAndDecrementKeepCarry)
{
    struct Case {
        bool inc;
        int v, result, flags;
    };
    const Case cases[] = {
        {true, 0xFF, 0x00, z | h | c},       {true, 0x7F, 0x80, s | h | pv | c},
        {false, 0x80, 0x7F, h | pv | n | c}, {false, 0x00, 0xFF, s | h | n | c},
        {false, 0x01, 0x00, z | n | c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.v);
        Machine m;
        // F starts with C set, and every expected flag set includes c, which shows that INC and
        // DEC leave it alone.
        m.f = c;
        const int r = k.inc ? alu_inc(m, k.v) : alu_dec(m, k.v);
        EXPECT_EQ(r, k.result);
        EXPECT_EQ(documented_flags(m), k.flags);
    }
}

TEST(Alu, RotatesAndShiftsMoveTheRightBitIntoCarry)
{
    using Fn = std::uint8_t (*)(Machine&, unsigned);
    struct Case {
        Fn fn;
        int v, carry_in, result, flags;
    };
    // Example: alu_sra on 0x81 keeps bit 7, giving 0xC0. Bit 0 goes into C, and the two set bits
    // give even parity, so P/V is set.
    const Case cases[] = {
        {alu_rlc, 0x80, 0, 0x01, c},    {alu_rrc, 0x01, 0, 0x80, s | c},
        {alu_rl, 0x80, 1, 0x01, c},     {alu_rr, 0x01, 0, 0x00, z | pv | c},
        {alu_sla, 0x81, 0, 0x02, c},    {alu_sra, 0x81, 0, 0xC0, s | pv | c},
        {alu_sll, 0x80, 0, 0x01, c},    {alu_srl, 0x01, 1, 0x00, z | pv | c},
        {alu_rr, 0x01, 1, 0x80, s | c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.v);
        Machine m;
        m.f = static_cast<std::uint8_t>(k.carry_in);
        EXPECT_EQ(k.fn(m, k.v), k.result);
        EXPECT_EQ(documented_flags(m), k.flags);
    }
}

TEST(Alu, BitTakesSignXAndYFromTheTestedBitOnly)
{
    struct Case {
        int v, bit, flags;
    };
    const Case cases[] = {
        {0xFF, 7, s | h}, {0xFF, 5, h | y},      {0xFF, 3, h | x},
        {0xFF, 0, h},     {0x00, 7, z | h | pv}, {0x00, 3, z | h | pv},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.v << " bit " << k.bit);
        Machine m;
        // C is set beforehand and expected afterwards, so BIT leaves carry alone.
        m.f = c;
        alu_bit(m, k.v, k.bit);
        EXPECT_EQ(m.f, k.flags | c);
    }
}

TEST(Alu, SixteenBitArithmetic)
{
    enum class Op { add, adc, sbc };
    struct Case {
        Op op;
        int hl, v, carry, result, flags;
    };
    // Example: 0x0FFF + 1 = 0x1000 carries out of bit 11, which sets H; S, Z and P/V were seeded
    // and stay set.
    const Case cases[] = {
        {Op::add, 0x0FFF, 0x0001, 0, 0x1000, s | z | pv | h},   // S, Z, P/V kept
        {Op::add, 0xFFFF, 0x0001, 0, 0x0000, s | z | pv | h | c},
        {Op::adc, 0x7FFF, 0x0000, 1, 0x8000, s | h | pv},
        {Op::sbc, 0x1234, 0x1234, 0, 0x0000, z | n},
        {Op::sbc, 0x0000, 0x0000, 1, 0xFFFF, s | h | n | c},
        {Op::sbc, 0x8000, 0x0001, 0, 0x7FFF, h | pv | n},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.hl << " " << k.v);
        Machine m;
        m.set_hl(k.hl);
        // Only the add cases start with S, Z and P/V set, which tests that a 16-bit ADD keeps
        // them.
        m.f = static_cast<std::uint8_t>(k.carry | (k.op == Op::add ? s | z | pv : 0));
        switch (k.op) {
        case Op::add: alu_add_hl(m, k.v); break;
        case Op::adc: alu_adc_hl(m, k.v); break;
        case Op::sbc: alu_sbc_hl(m, k.v); break;
        }
        EXPECT_EQ(m.hl(), k.result);
        EXPECT_EQ(documented_flags(m), k.flags);
    }
}

TEST(Alu, XAndYChangeOnlyWithUnofficialInstructionsOn)
{
    // The same two operations are run with the unofficial option off and then on.
    for (int unofficial : {0, 1}) {
        Machine m;
        m.opt_unofficial = unofficial;
        m.f = 0;
        m.reg_a = 0x00;
        alu_cp(m, 0x28);   // X and Y from the operand, not the difference
        EXPECT_EQ(m.f & (x | y), unofficial != 0 ? x | y : 0);
        // X and Y are seeded here, so OR with 0 clears them only when the option is on.
        m.f = x | y;
        alu_or(m, 0x00);
        EXPECT_EQ(m.f & (x | y), unofficial != 0 ? 0 : x | y);
    }
}
