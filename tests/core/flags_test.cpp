/*
 * Checks core's stack and flag helpers, each on a freshly made Machine. push_word and pop_word
 * must wrap SP and the byte addresses at 64K and leave last_write_address alone. The single-flag
 * setters must give the expected bit at edge operands. increment_r must count only in R's low
 * seven bits.
 */
#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/memory_access.h"
#include "core_test_util.h"

using namespace core;

TEST(Stack, PushAndPopWrapAtBothEnds)
{
    struct Case {
        int sp, value, high_at, low_at, sp_after;
    };
    // Tracing the first case: SP 0000h steps down to FFFFh for the high byte and FFFEh for the low
    // byte, and SP ends at FFFEh. In the third case 100ABh is stored as 00h and ABh, and the pop
    // returns 00ABh.
    constexpr Case cases[] = {
        {0x0000, 0x1234, 0xFFFF, 0xFFFE, 0xFFFE},
        {0x0001, 0x1234, 0x0000, 0xFFFF, 0xFFFF},
        {0x8000, 0x10000 + 0x00AB, 0x7FFF, 0x7FFE, 0x7FFE},   // pushed modulo 10000h
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sp);
        auto m = std::make_unique<Machine>();
        m->reg_sp = static_cast<std::uint16_t>(k.sp);
        // A sentinel that a data write through the push would overwrite.
        m->last_write_address = 0x4321;
        push_word(*m, static_cast<unsigned>(k.value));
        EXPECT_EQ(m->memory[k.high_at], (k.value >> 8) & 0xFF);
        EXPECT_EQ(m->memory[k.low_at], k.value & 0xFF);
        EXPECT_EQ(m->reg_sp, k.sp_after);
        EXPECT_EQ(m->last_write_address, 0x4321);   // a push is no data write
        EXPECT_EQ(pop_word(*m), k.value & 0xFFFF);
        EXPECT_EQ(m->reg_sp, k.sp);
    }
}

TEST(SingleFlagRules, EdgeValues)
{
    auto m = std::make_unique<Machine>();
    // F starts as exactly the given value, which is 1 for the SBC case and 0 otherwise. The lambda
    // then reports whether the requested bit is set after the rule.
    auto flag_after = [&](auto rule, int a, int b, std::uint8_t bit, int carry = 0) {
        m->f = static_cast<std::uint8_t>(carry);
        rule(*m, a, b);
        return (m->f & bit) != 0;
    };
    EXPECT_TRUE(flag_after(overflow_add, 0x7F, 0x01, flag::pv));
    // 80h + FFh = 17Fh, which keeps 7Fh: two negative operands giving a positive result, so P/V is
    // set.
    EXPECT_TRUE(flag_after(overflow_add, 0x80, 0xFF, flag::pv));
    EXPECT_FALSE(flag_after(overflow_add, 0xFF, 0x01, flag::pv));
    EXPECT_TRUE(flag_after(overflow_sub, 0x80, 0x01, flag::pv));
    EXPECT_TRUE(flag_after(overflow_sub, 0x7F, 0xFF, flag::pv));
    // 8000h - 0000h - 1 = 7FFFh, so the sign goes from negative to positive.
    EXPECT_TRUE(flag_after(overflow_sbc16, 0x8000, 0x0000, flag::pv, 1));
    EXPECT_TRUE(flag_after(halfborrow_sub, 0x10, 0x01, flag::h));
    EXPECT_TRUE(flag_after(halfcarry_add, 0x0F, 0x01, flag::h));
    // 0800h + 0800h carries out of bit 11, which is where the 16-bit half-carry is taken.
    EXPECT_TRUE(flag_after(halfcarry_add16, 0x0800, 0x0800, flag::h));

    set_zf(*m, 0x0100);   // the whole value counts, not its low byte
    EXPECT_EQ(m->flag_z(), 0);
    // Unlike set_zf, parity looks at the low byte only, so 100h counts as 00h and reads as even.
    for (int v : {0x00, 0xFF, 0x100}) {
        set_parity(*m, v);
        EXPECT_EQ(m->flag_pv(), 1) << v;
    }
    for (int v : {0x01, 0x80}) {
        set_parity(*m, v);
        EXPECT_EQ(m->flag_pv(), 0) << v;
    }
    // With unofficial off, both setters leave F as it was: X stays set although 00h has bit 3
    // clear, and Y stays clear although FFh has bit 5 set.
    m->opt_unofficial = 0;
    m->f = flag::x;
    set_xf(*m, 0x00);
    set_yf(*m, 0xFF);
    EXPECT_EQ(m->f, flag::x);
}

TEST(RefreshRegister, CountsInTheLowSevenBitsOnly)
{
    auto m = std::make_unique<Machine>();
    // 7Fh wraps to 00h, FFh keeps bit 7 and gives 80h, and 80h simply counts up to 81h.
    for (auto [before, after] : {std::pair{0x7F, 0x00}, {0xFF, 0x80}, {0x80, 0x81}}) {
        m->reg_r = static_cast<std::uint8_t>(before);
        increment_r(*m);
        EXPECT_EQ(m->reg_r, after) << before;
    }
}
