/*
 * Runs the run-time conversion routines in the simulated Z80 and checks their results against C++
 * models of their rules and against host float conversions. X001 converts Single to Long, X101
 * Long to Single, and X201 and X301 Integer and Short to Single. Each RuntimeDriver assembles only
 * the routines of the flags it is given. Fixed cases check edges, and seeded random inputs check
 * the models bit for bit. expect_conventions confirms what each call leaves untouched.
 */
#include "runtime_driver_test.h"
#include "runtime_single_model_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using runtime_test::CallResult;
using runtime_test::Random;
using runtime_test::Regs;
using runtime_test::RuntimeDriver;
using single_model::bits;

// This value goes into HL on every call so that HL can be seen unchanged afterwards.
constexpr std::uint16_t caller_hl = 0x4C4D;

// The conversions keep HL, use no alternate register, IX, IY or fixed memory.
void expect_conventions(const CallResult& r)
{
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.regs.hl(), caller_hl);
    EXPECT_EQ(r.alt.bcde(), 0x33445566u);
    EXPECT_EQ(r.alt.hl(), 0x7788);
    EXPECT_EQ(r.alt_a, 0x11);
    EXPECT_EQ(r.alt_f, 0x22);
    EXPECT_EQ(r.ix, 0xFF00);
    EXPECT_EQ(r.iy, 0x1234);
    EXPECT_EQ(r.error, runtime_test::error_sentinel);
    EXPECT_LE(RuntimeDriver::stack_depth(r, false), 8);
}

CallResult call_bcde(RuntimeDriver& driver, const std::string& label, std::uint32_t value)
{
    Regs in;
    in.set_bcde(value);
    in.set_hl(caller_hl);
    return driver.call(label, in);
}

// Single to Long by the routine's rule: truncation toward zero of the magnitude
// taken as 32 bits, 0 below 1 and from 2^32 up.
std::uint32_t single_to_long_model(std::uint32_t p)
{
    const single_model::Unpacked u = single_model::unpack(p);
    if (u.exponent < 127 || u.exponent > 158) return 0;
    const std::uint32_t magnitude = u.mantissa >> (158 - u.exponent);
    return u.negative ? 0u - magnitude : magnitude;
}

// The magnitude is taken as unsigned, so -2^31 yields 2^31 without overflow. Exponent 158 with
// that magnitude stands for the integer itself, leaving normalisation and rounding to pack.
std::uint32_t long_to_single_model(std::int32_t v)
{
    const bool negative = v < 0;
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    return single_model::pack({negative, 158, magnitude});
}

TEST(ConversionRoutines, SingleToLongTruncatesAndWrapsLikeTheRule)
{
    RuntimeDriver driver({18});
    ASSERT_TRUE(driver.assembled());
    struct Case {
        float value;
        std::int64_t result;
    };
    // Results are the 32-bit pattern read as signed. 3e9 exceeds the Long range, so it wraps to
    // 3e9 - 2^32.
    const Case cases[] = {
        {2.5f, 2},
        {-2.5f, -2},
        {2.9999f, 2},
        {0.5f, 0},
        {-0.999f, 0},
        {0.0f, 0},
        {-0.0f, 0},
        {1.0f, 1},
        {-1.0f, -1},
        {4294967296.0f, 0},
        {1e20f, 0},
        {2147483648.0f, -2147483648LL},   // its bit pattern
        {3e9f, 3000000000LL - 4294967296LL},
        {-3e9f, 4294967296LL - 3000000000LL},
        {16777216.0f, 16777216},
        {-2147483520.0f, -2147483520LL},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        const CallResult r = call_bcde(driver, "X001", bits(k.value));
        EXPECT_EQ(r.regs.bcde(), static_cast<std::uint32_t>(k.result));
        expect_conventions(r);
    }
    Random rnd(181);
    for (int i = 0; i < 3000; ++i) {
        // Odd steps use fully random patterns. Even steps keep the random sign and mantissa but
        // set the exponent to 120 through 164, which spans both ends of the range where results
        // are nonzero.
        const std::uint32_t p =
            i % 2 ? rnd.next() : (rnd.next() & 0x807FFFFF) | (120 + rnd.next() % 45) << 23;
        const CallResult r = call_bcde(driver, "X001", p);
        ASSERT_EQ(r.regs.bcde(), single_to_long_model(p)) << std::hex << p;
        const float f = single_model::to_float(p);
        // The host cast is compared only within the Long range, where C++ defines float to int
        // conversion.
        if (std::fabs(f) < 2147483648.0f) {
            ASSERT_EQ(static_cast<std::int32_t>(r.regs.bcde()), static_cast<std::int32_t>(f));
        }
        ASSERT_EQ(r.regs.hl(), caller_hl);
    }
}

TEST(ConversionRoutines, LongToSingleIsExactTo2To24AndRoundsHalfAwayBeyond)
{
    RuntimeDriver driver({19});
    ASSERT_TRUE(driver.assembled());
    struct Case {
        std::int32_t value;
        std::uint32_t result;
    };
    const Case cases[] = {
        {0, 0},
        {1, 0x3F800000},
        {-1, 0xBF800000},
        {-(16777216 + 1), bits(-16777218.0f)},
        {16777216 + 3, bits(16777220.0f)},
        {16777216 + 1, bits(16777218.0f)},   // a tie goes away from zero
        {2147483647, bits(2147483648.0f)},
        {-2147483647 - 1, bits(-2147483648.0f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        const CallResult r = call_bcde(driver, "X101", static_cast<std::uint32_t>(k.value));
        EXPECT_EQ(r.regs.bcde(), k.result);
        expect_conventions(r);
    }
    Random rnd(191);
    for (int i = 0; i < 3000; ++i) {
        // Shifting by a random 0 to 31 bits spreads the magnitudes over every bit length, and even
        // steps negate the value.
        const auto v = static_cast<std::int32_t>(rnd.next() >> (rnd.next() % 32));
        const std::int32_t x = i % 2 ? v : -v;
        const CallResult r = call_bcde(driver, "X101", static_cast<std::uint32_t>(x));
        ASSERT_EQ(r.regs.bcde(), long_to_single_model(x)) << x;
        const auto want = static_cast<std::int64_t>(bits(static_cast<float>(x)));
        // The host conversion rounds ties to even while the routine rounds them away from zero, so
        // the two may differ by one in the last place.
        ASSERT_LE(std::llabs(static_cast<std::int64_t>(r.regs.bcde()) - want), 1) << x;
        if (std::abs(static_cast<std::int64_t>(x)) <= 16777216) {
            ASSERT_EQ(r.regs.bcde(), bits(static_cast<float>(x))) << x;
        }
    }
}

TEST(ConversionRoutines, EveryIntegerAndShortConvertsExactly)
{
    // Flags 20 and 21 assemble both small-integer routines into one image, X201 taking DE and X301
    // taking A.
    RuntimeDriver driver({20, 21});
    ASSERT_TRUE(driver.assembled());
    // All 65536 Integer values are tried. The first mismatch reports once and ends the test,
    // instead of failing thousands of times.
    for (int v = -32768; v < 32768; ++v) {
        Regs in;
        in.set_de(static_cast<std::uint16_t>(v));
        in.set_hl(caller_hl);
        const CallResult r = driver.call("X201", in);
        if (r.regs.bcde() != bits(static_cast<float>(v)) || r.regs.hl() != caller_hl
            || !r.returned) {
            ADD_FAILURE() << "X201 " << v << std::hex << " gave " << r.regs.bcde();
            return;
        }
    }
    for (int v = -128; v < 128; ++v) {
        Regs in;
        in.a = static_cast<std::uint8_t>(v);
        in.set_hl(caller_hl);
        const CallResult r = driver.call("X301", in);
        ASSERT_EQ(r.regs.bcde(), bits(static_cast<float>(v))) << "X301 " << v;
        expect_conventions(r);
    }
    // DE holding 8000H is -32768, whose Single pattern C7000000H has the sign bit set, exponent
    // 127 + 15 and an empty fraction.
    Regs in;
    in.set_de(0x8000);
    in.set_hl(caller_hl);
    const CallResult r = driver.call("X201", in);
    expect_conventions(r);
    EXPECT_EQ(r.regs.bcde(), 0xC7000000u);
}

}   // namespace
