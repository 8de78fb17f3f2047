/*
 * Checks the Short (8-bit) and Integer (16-bit) multiply, divide and compare routines by calling
 * them through RuntimeDriver and matching each result against C++ arithmetic. The Short tests run
 * all 65536 operand pairs, and the Integer tests run every pair drawn from integer_operands.
 * Marker values placed in registers the routine must not touch are checked after each call. Each
 * test ends with one more call, which expect_only_main_set checks for the conventions.
 * signed_order and order_of put flag results and C++ comparisons on one -1, 0, 1 scale, and divide
 * gives the expected quotient and remainder, including division by zero.
 */
#include "runtime_driver_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using runtime_test::CallResult;
using runtime_test::Random;
using runtime_test::Regs;
using runtime_test::RuntimeDriver;

// Flags a comparison leaves: -1 less, 0 equal, 1 greater, read from C and Z.
int signed_order(const CallResult& r)
{
    if (r.flag_z() && !r.flag_c()) return 0;
    if (r.flag_c() && !r.flag_z()) return -1;
    if (!r.flag_c() && !r.flag_z()) return 1;
    // 99 matches no value order_of can return, so a result with both C and Z set always fails the
    // comparison in the callers.
    return 99;   // C and Z together: no answer
}

int order_of(int a, int b)
{
    // The expected order on the same scale: order_of(-128, 127) is -1.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The Integer and Short routines use no alternate register, IX or IY, and at most
// 8 bytes of stack.
void expect_only_main_set(const CallResult& r)
{
    EXPECT_TRUE(r.returned);
    // Each register is compared with a fixed value, so the check fails if the routine leaves any
    // alternate register, IX or IY with a different content.
    EXPECT_EQ(r.alt.b, 0x33);
    EXPECT_EQ(r.alt.c, 0x44);
    EXPECT_EQ(r.alt.d, 0x55);
    EXPECT_EQ(r.alt.e, 0x66);
    EXPECT_EQ(r.alt.h, 0x77);
    EXPECT_EQ(r.alt.l, 0x88);
    EXPECT_EQ(r.alt_a, 0x11);
    EXPECT_EQ(r.alt_f, 0x22);
    EXPECT_EQ(r.ix, 0xFF00);
    EXPECT_EQ(r.iy, 0x1234);
    // The flag is false because the calls in this file pass no stack operand to driver.call,
    // unlike the Long calls, which check with true.
    EXPECT_LE(RuntimeDriver::stack_depth(r, false), 8);
    // The error word must still hold the sentinel, so none of these routines reports an error, not
    // even for division by zero.
    EXPECT_EQ(r.error, runtime_test::error_sentinel);
}

// Truncating signed division as the routines define it: division by zero gives
// every quotient bit 1 (so -1, or 1 for a negative dividend) and the dividend as
// remainder; the most negative value over -1 gives itself.
template <typename T>
std::pair<T, T> divide(T dividend, T divisor)
{
    using Wide = std::int64_t;
    // Examples: 5 / 0 gives (-1, 5) and -100 / 0 gives (1, -100), the values the closing calls of
    // the division tests check.
    if (divisor == 0) return {static_cast<T>(dividend < 0 ? 1 : -1), dividend};
    // In 64 bits, -128 / -1 and -32768 / -1 are 128 and 32768, and casting back to T gives the
    // dividend again with remainder 0. C++ division truncates toward zero, so -7 / 2 gives -3 with
    // remainder -1.
    const Wide q = static_cast<Wide>(dividend) / divisor;
    const Wide r = static_cast<Wide>(dividend) % divisor;
    return {static_cast<T>(q), static_cast<T>(r)};
}

TEST(ShortRoutines, MultiplicationOfEveryPairKeepsTheLowByte)
{
    RuntimeDriver driver({15});
    ASSERT_TRUE(driver.assembled());
    for (int a = 0; a < 256; ++a) {
        for (int l = 0; l < 256; ++l) {
            Regs in;
            in.a = static_cast<std::uint8_t>(a);
            in.l = static_cast<std::uint8_t>(l);
            in.h = static_cast<std::uint8_t>(a ^ 0xA5);   // the old H must not reach L
            in.b = 0xB1;
            in.c = 0xC1;
            in.d = 0xD1;
            in.e = 0xE1;
            const CallResult r = driver.call("M01", in);
            // The byte cast makes 200 * 200 = 40000 expect 64, which is 40000 mod 256. A single
            // ADD_FAILURE followed by return stops a broken routine from logging up to 65536
            // failures.
            if (r.regs.l != static_cast<std::uint8_t>(a * l) || r.regs.a != a
                || r.regs.bc() != 0xB1C1 || r.regs.de() != 0xD1E1 || !r.returned) {
                ADD_FAILURE() << a << " * " << l << " gave L=" << int(r.regs.l);
                return;
            }
        }
    }
    // The closing call uses a fresh Regs for the convention checks: 0xFE times 3 is 762, whose low
    // byte 0xFA reads as -6.
    Regs in;
    in.a = 0xFE;
    in.l = 3;   // -2 x 3
    const CallResult r = driver.call("M01", in);
    expect_only_main_set(r);
    EXPECT_EQ(static_cast<std::int8_t>(r.regs.l), -6);
}

TEST(ShortRoutines, DivisionOfEveryPairTruncatesTowardZero)
{
    RuntimeDriver driver({16});
    ASSERT_TRUE(driver.assembled());
    for (int divisor = -128; divisor < 128; ++divisor) {
        for (int dividend = -128; dividend < 128; ++dividend) {
            Regs in;
            in.a = static_cast<std::uint8_t>(divisor);
            in.l = static_cast<std::uint8_t>(dividend);
            in.b = 0xB2;
            in.c = 0xC2;
            in.d = 0xD2;
            in.e = 0xE2;
            const CallResult r = driver.call("D01", in);
            const auto [q, rem] = divide<std::int8_t>(static_cast<std::int8_t>(dividend),
                                                      static_cast<std::int8_t>(divisor));
            // A and H both carry the quotient and L carries the remainder, each compared as a
            // signed byte: -7 in L over 2 in A expects -3 in A and H and -1 in L.
            if (static_cast<std::int8_t>(r.regs.a) != q || static_cast<std::int8_t>(r.regs.h) != q
                || static_cast<std::int8_t>(r.regs.l) != rem || r.regs.bc() != 0xB2C2
                || r.regs.de() != 0xD2E2 || !r.returned) {
                ADD_FAILURE() << dividend << " / " << divisor << " gave A=" << int(r.regs.a)
                              << " H=" << int(r.regs.h) << " L=" << int(r.regs.l);
                return;
            }
        }
    }
    // Divisor 0 with dividend 5: the quotient byte is 0xFF (-1), the remainder is 5, and the call
    // must still keep the conventions.
    Regs in;
    in.a = 0;
    in.l = 5;
    const CallResult r = driver.call("D01", in);
    expect_only_main_set(r);
    EXPECT_EQ(r.regs.a, 0xFF);
    EXPECT_EQ(r.regs.l, 5);
}

TEST(ShortRoutines, ComparisonOfEveryPairIsTheSignedOrder)
{
    RuntimeDriver driver({17});
    ASSERT_TRUE(driver.assembled());
    for (int left = -128; left < 128; ++left) {
        for (int right = -128; right < 128; ++right) {
            Regs in;
            in.a = static_cast<std::uint8_t>(left);
            in.l = static_cast<std::uint8_t>(right);
            in.b = 0xB3;
            in.c = 0xC3;
            in.d = 0xD3;
            in.e = 0xE3;
            const CallResult r = driver.call("C01", in);
            // A is not checked after the call. The flags must give the signed order, and L, BC and
            // DE must come back unchanged.
            if (signed_order(r) != order_of(left, right) || r.regs.l != in.l
                || r.regs.bc() != 0xB3C3 || r.regs.de() != 0xD3E3 || !r.returned) {
                ADD_FAILURE() << left << " against " << right << " gave F=" << int(r.f);
                return;
            }
        }
    }
    Regs in;
    in.a = 0x80;
    in.l = 0x7F;
    expect_only_main_set(driver.call("C01", in));
}

// Edge values of the Integer routines, crossed with each other and with random values.
std::vector<std::int16_t> integer_operands()
{
    std::vector<std::int16_t> v = {0,   1,    -1,    2,      -2,     7,     -7,  255, 256,
                                   300, -300, 32767, -32768, -32767, 16384, 100, -100};
    // The fixed seed gives the same 97 operands on every run, so a failure reproduces; each
    // Integer test crosses them into 9409 pairs.
    Random rnd(0x1234);
    for (int i = 0; i < 60; ++i) v.push_back(static_cast<std::int16_t>(rnd.next()));
    for (int i = 0; i < 20; ++i)
        v.push_back(static_cast<std::int16_t>(static_cast<std::int8_t>(rnd.next())));
    return v;
}

TEST(IntegerRoutines, MultiplicationKeepsTheLow16BitsAndBC)
{
    RuntimeDriver driver({1});
    ASSERT_TRUE(driver.assembled());
    const std::vector<std::int16_t> ops = integer_operands();
    for (std::int16_t x : ops) {
        for (std::int16_t y : ops) {
            Regs in;
            in.set_hl(static_cast<std::uint16_t>(x));
            in.set_de(static_cast<std::uint16_t>(y));
            in.b = 0xB4;
            in.c = 0xC4;
            const CallResult r = driver.call("M001", in);
            // Unsigned 32-bit arithmetic keeps the product defined for any pair, and its low 16
            // bits equal those of the signed product.
            const auto want = static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) * y);
            ASSERT_EQ(r.regs.hl(), want) << x << " * " << y;
            ASSERT_EQ(r.regs.bc(), 0xB4C4);
            ASSERT_EQ(r.regs.a, 0);
            ASSERT_TRUE(r.returned);
        }
    }
    Regs in;
    in.set_hl(300);
    in.set_de(300);
    const CallResult r = driver.call("M001", in);
    expect_only_main_set(r);
    // 300 * 300 = 90000, and 90000 - 65536 = 24464, the low 16 bits.
    EXPECT_EQ(r.regs.hl(), 24464);
}

TEST(IntegerRoutines, DivisionGivesTruncatedQuotientAndRemainder)
{
    RuntimeDriver driver({2});
    ASSERT_TRUE(driver.assembled());
    const std::vector<std::int16_t> ops = integer_operands();
    for (std::int16_t x : ops) {
        for (std::int16_t y : ops) {
            Regs in;
            in.set_hl(static_cast<std::uint16_t>(x));
            in.set_de(static_cast<std::uint16_t>(y));
            in.b = 0xB5;
            in.c = 0xC5;
            const CallResult r = driver.call("D001", in);
            const auto [q, rem] = divide<std::int16_t>(x, y);
            ASSERT_EQ(static_cast<std::int16_t>(r.regs.hl()), q) << x << " / " << y;
            // The remainder comes back in DE, the divisor's register, so DE is not expected to
            // keep its value here, unlike in the comparison.
            ASSERT_EQ(static_cast<std::int16_t>(r.regs.de()), rem) << x << " mod " << y;
            ASSERT_EQ(r.regs.bc(), 0xB5C5);
            ASSERT_TRUE(r.returned);
        }
    }
    Regs in;
    in.set_hl(static_cast<std::uint16_t>(-100));
    const CallResult r = driver.call("D001", in);   // by zero: quotient 1, remainder -100
    expect_only_main_set(r);
    EXPECT_EQ(r.regs.hl(), 1);
    EXPECT_EQ(static_cast<std::int16_t>(r.regs.de()), -100);
}

TEST(IntegerRoutines, ComparisonIsTheSignedOrderAndKeepsBCAndDE)
{
    RuntimeDriver driver({3});
    ASSERT_TRUE(driver.assembled());
    const std::vector<std::int16_t> ops = integer_operands();
    for (std::int16_t x : ops) {
        for (std::int16_t y : ops) {
            Regs in;
            in.set_hl(static_cast<std::uint16_t>(x));
            in.set_de(static_cast<std::uint16_t>(y));
            in.b = 0xB6;
            in.c = 0xC6;
            const CallResult r = driver.call("C001", in);
            ASSERT_EQ(signed_order(r), order_of(x, y)) << x << " against " << y;
            ASSERT_EQ(r.regs.bc(), 0xB6C6);
            ASSERT_EQ(r.regs.de(), static_cast<std::uint16_t>(y));
            // HL changes only when the signs are equal.
            if ((x < 0) != (y < 0)) {
                ASSERT_EQ(r.regs.hl(), static_cast<std::uint16_t>(x));
            }
        }
    }
    Regs in;
    // In -32768 against 32767 the signs differ, so HL stays 0x8000 and the answer must be less.
    in.set_hl(0x8000);
    in.set_de(0x7FFF);
    const CallResult r = driver.call("C001", in);
    expect_only_main_set(r);
    EXPECT_EQ(signed_order(r), -1);
}

}   // namespace
