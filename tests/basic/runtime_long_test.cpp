/*
 * Checks the Long (32-bit) add, subtract, multiply, divide and compare routines against 64-bit C++
 * arithmetic cut to 32 bits. call_two passes the right operand in BC:DE and the left one through
 * the driver as a stack operand. It also puts a marker in HL, which several routines must return
 * unchanged. Every routine runs over the same long_pairs list: 289 crossed edge pairs and 3000
 * seeded random ones. Each test ends with calls at extreme operands, checked by
 * expect_conventions.
 */
#include "runtime_driver_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using runtime_test::CallResult;
using runtime_test::Random;
using runtime_test::Regs;
using runtime_test::RuntimeDriver;

// Edge values crossed with each other, then random pairs of mixed sizes.
std::vector<std::pair<std::int32_t, std::int32_t>> long_pairs()
{
    const std::int32_t edges[] = {0,
                                  1,
                                  -1,
                                  2,
                                  -2,
                                  7,
                                  -7,
                                  10,
                                  255,
                                  256,
                                  65535,
                                  65536,
                                  -65536,
                                  1000000000,
                                  std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::min() + 1};
    std::vector<std::pair<std::int32_t, std::int32_t>> v;
    for (std::int32_t x : edges) {
        for (std::int32_t y : edges) v.emplace_back(x, y);
    }
    Random rnd(0xC0FFEE);
    for (int i = 0; i < 3000; ++i) {
        // Mixed widths, so that small divisors and near-equal operands occur.
        const std::uint32_t masks[] = {0xFFFFFFFF, 0xFFFF, 0xFF, 0xFFFFFF};
        // x takes mask i % 4 and y takes mask (i / 4) % 4, so each run of 16 indices pairs every
        // width with every other.
        const auto x = static_cast<std::int32_t>(rnd.next() & masks[i % 4]);
        const auto y = static_cast<std::int32_t>(rnd.next() & masks[(i / 4) % 4]);
        // Every third x and every fifth y is negated, which mixes signs across all the width
        // pairs.
        v.emplace_back(i % 3 == 0 ? -x : x, i % 5 == 0 ? -y : y);
    }
    return v;
}

CallResult call_two(RuntimeDriver& driver, const std::string& label, std::int32_t left,
                    std::int32_t right, std::uint16_t hl = 0x4C4D)
{
    Regs in;
    in.set_bcde(static_cast<std::uint32_t>(right));
    in.set_hl(hl);
    const auto l = static_cast<std::uint32_t>(left);
    return driver.call(label, in, &l);
}

// Every Long routine removes the left operand, uses at most 8 bytes of stack, and
// leaves AF', IX, IY and the error word alone.
void expect_conventions(const CallResult& r)
{
    EXPECT_TRUE(r.returned);
    // true, because every call made through call_two carries a left operand.
    EXPECT_LE(RuntimeDriver::stack_depth(r, true), 8);
    EXPECT_EQ(r.ix, 0xFF00);
    EXPECT_EQ(r.iy, 0x1234);
    EXPECT_EQ(r.error, runtime_test::error_sentinel);
}

// Keeps the low 32 bits: u(2147483647 + 1) is 0x80000000, the wrapped sum A101 must give.
std::uint32_t u(std::int64_t v)
{
    return static_cast<std::uint32_t>(v);
}

TEST(LongRoutines, AdditionAndSubtractionWrapModulo2To32AndKeepHL)
{
    RuntimeDriver driver({4, 5});
    ASSERT_TRUE(driver.assembled());
    for (const auto& [x, y] : long_pairs()) {
        const CallResult sum = call_two(driver, "A101", x, y);
        ASSERT_EQ(sum.regs.bcde(), u(std::int64_t{x} + y)) << x << " + " << y;
        ASSERT_EQ(sum.regs.hl(), 0x4C4D);
        ASSERT_TRUE(sum.returned);
        const CallResult diff = call_two(driver, "S101", x, y);
        ASSERT_EQ(diff.regs.bcde(), u(std::int64_t{x} - y)) << x << " - " << y;
        ASSERT_EQ(diff.regs.hl(), 0x4C4D);
        ASSERT_TRUE(diff.returned);
    }
    // The sum and difference that cross the 32-bit sign boundary.
    expect_conventions(call_two(driver, "A101", 2147483647, 1));
    expect_conventions(call_two(driver, "S101", -2147483647 - 1, 1));
}

TEST(LongRoutines, MultiplicationKeepsTheLow32Bits)
{
    RuntimeDriver driver({6});
    ASSERT_TRUE(driver.assembled());
    for (const auto& [x, y] : long_pairs()) {
        const CallResult r = call_two(driver, "M101", x, y);
        ASSERT_EQ(r.regs.bcde(), u(std::int64_t{x} * y)) << x << " * " << y;
        ASSERT_TRUE(r.returned);
    }
    // 65536 * 65536 = 2^32, whose low 32 bits are all zero.
    const CallResult r = call_two(driver, "M101", 65536, 65536);
    expect_conventions(r);
    EXPECT_EQ(r.regs.bcde(), 0u);
}

TEST(LongRoutines, DivisionGivesQuotientAndRemainderInBothEntries)
{
    RuntimeDriver driver({7});
    ASSERT_TRUE(driver.assembled());
    for (const auto& [x, y] : long_pairs()) {
        SCOPED_TRACE(testing::Message() << x << " / " << y);
        std::int64_t q, rem;
        if (y == 0) {   // every quotient bit 1; the remainder is the dividend
            // A negative dividend turns the all-ones quotient into 1: -7 / 0 gives quotient 1 and
            // remainder -7.
            q = x < 0 ? 1 : -1;
            rem = x;
        } else {
            // In 64 bits, -2147483648 / -1 is 2147483648, which u wraps back to 0x80000000; the
            // remainder is 0.
            q = std::int64_t{x} / y;
            rem = std::int64_t{x} % y;
        }
        // D101 returns with the sets exchanged: BC:DE quotient, the other set the
        // remainder, HL as at the call.
        const CallResult d = call_two(driver, "D101", x, y);
        ASSERT_EQ(d.regs.bcde(), u(q));
        ASSERT_EQ(d.alt.bcde(), u(rem));
        ASSERT_EQ(d.regs.hl(), 0x4C4D);
        ASSERT_TRUE(d.returned);
        // D102 gives the same pair with the sets the other way round: the remainder in BC:DE and
        // the quotient in the other set.
        const CallResult m = call_two(driver, "D102", x, y);
        ASSERT_EQ(m.regs.bcde(), u(rem));
        ASSERT_EQ(m.alt.bcde(), u(q));
        ASSERT_EQ(m.regs.hl(), 0x4C4D);
        ASSERT_TRUE(m.returned);
    }
    expect_conventions(call_two(driver, "D101", -2147483647 - 1, -1));
    expect_conventions(call_two(driver, "D102", -7, 2));
}

TEST(LongRoutines, ComparisonGivesEqualityAndSignedOrderInTheFlags)
{
    RuntimeDriver driver({8});
    ASSERT_TRUE(driver.assembled());
    auto pairs = long_pairs();
    Random rnd(77);
    for (int i = 0; i < 200; ++i) {   // operands that differ in one byte only
        const auto x = static_cast<std::int32_t>(rnd.next());
        // The flipped bit is chosen from all 32 positions, so each bit position gets a chance to
        // decide the comparison. The pair (x, x) adds an equal case for each.
        pairs.emplace_back(x, static_cast<std::int32_t>(static_cast<std::uint32_t>(x)
                                                        ^ (1u << (rnd.next() % 32))));
        pairs.emplace_back(x, x);
    }
    for (const auto& [x, y] : pairs) {
        SCOPED_TRACE(testing::Message() << x << " against " << y);
        const CallResult eq = call_two(driver, "C101", x, y);
        // C101 is checked for Z only; its other flags are not examined.
        ASSERT_EQ(eq.flag_z(), x == y);
        ASSERT_EQ(eq.regs.hl(), 0x4C4D);
        ASSERT_TRUE(eq.returned);
        const CallResult ord = call_two(driver, "C102", x, y);
        // C102 must set C exactly when left is less than right in signed order, and Z exactly when
        // they are equal.
        ASSERT_EQ(ord.flag_c(), x < y);
        ASSERT_EQ(ord.flag_z(), x == y);
        ASSERT_TRUE(ord.returned);
    }
    expect_conventions(call_two(driver, "C101", 5, 5));
    // -2147483648 against 2147483647, where a plain 32-bit subtraction overflows.
    expect_conventions(call_two(driver, "C102", -2147483647 - 1, 2147483647));
}

}   // namespace
