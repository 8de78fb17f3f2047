#include "runtime_driver_test.h"
#include "runtime_single_model_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using runtime_test::CallResult;
using runtime_test::Random;
using runtime_test::Regs;
using runtime_test::RuntimeDriver;
using single_model::bits;

constexpr std::uint16_t caller_hl = 0x4C4D;

CallResult call_two(RuntimeDriver& driver, const std::string& label, std::uint32_t left,
                    std::uint32_t right)
{
    Regs in;
    in.set_bcde(right);
    in.set_hl(caller_hl);
    return driver.call(label, in, &left);
}

std::uint32_t pattern(bool negative, int exponent, std::uint32_t fraction)
{
    return (negative ? 0x80000000u : 0) | static_cast<std::uint32_t>(exponent) << 23
           | (fraction & 0x7FFFFF);
}

// Operand pairs for the bit-exact comparison with the model: any pattern at all,
// close exponents, equal and opposite magnitudes, the smallest and largest
// exponents and the zeros.
std::vector<std::pair<std::uint32_t, std::uint32_t>> single_pairs(std::uint64_t seed)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    Random rnd(seed);
    const std::uint32_t special[] = {0x00000000, 0x80000000, 0x00000001, 0x80000001,
                                     0x00800000, 0x80800000, 0x00FFFFFF, 0x7F7FFFFF,
                                     0x7F800000, 0x7FFFFFFF, 0xFFFFFFFF, 0x3F800000,
                                     0xBF800000, 0x3F7FFFFF, 0x33800000, 0x4B800000};
    for (std::uint32_t x : special) {
        for (std::uint32_t y : special) v.emplace_back(x, y);
    }
    for (int i = 0; i < 1500; ++i) {
        const std::uint32_t x = rnd.next(), y = rnd.next();
        switch (i % 5) {
        case 0: v.emplace_back(x, y); break;
        case 1: {   // exponents at most 30 apart
            const int e = 1 + static_cast<int>(rnd.next() % 254);
            const int f = std::clamp(e + static_cast<int>(rnd.next() % 61) - 30, 1, 255);
            v.emplace_back(pattern(x & 1, e, x), pattern(y & 1, f, y));
            break;
        }
        case 2:   // near-equal magnitudes, either sign
            v.emplace_back(x, (x + (y % 5) - 2) ^ (y & 0x80000000u));
            break;
        case 3: {   // the smallest exponents
            v.emplace_back(pattern(x & 1, static_cast<int>(rnd.next() % 4), x),
                           pattern(y & 1, static_cast<int>(rnd.next() % 4), y));
            break;
        }
        default: {   // the largest exponents
            v.emplace_back(pattern(x & 1, 252 + static_cast<int>(rnd.next() % 4), x),
                           pattern(y & 1, 120 + static_cast<int>(rnd.next() % 136), y));
            break;
        }
        }
    }
    return v;
}

// Single routines keep HL, IX, IY and AF', remove the left operand and use at most
// 6 bytes below the caller's stack pointer.
void expect_conventions(const CallResult& r)
{
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.regs.hl(), caller_hl);
    EXPECT_LE(RuntimeDriver::stack_depth(r, true), 6);
    EXPECT_EQ(r.ix, 0xFF00);
    EXPECT_EQ(r.iy, 0x1234);
    EXPECT_EQ(r.alt_a, 0x11);
    EXPECT_EQ(r.alt_f, 0x22);
}

std::uint16_t expected_error(int error)
{
    return error == 0 ? runtime_test::error_sentinel : static_cast<std::uint16_t>(error);
}

struct Arithmetic {
    const char* label;
    single_model::Result (*model)(std::uint32_t, std::uint32_t);
    float (*c_float)(float, float);
};

single_model::Result divide_mended(std::uint32_t l, std::uint32_t r)
{
    return single_model::divide(l, r);
}

const Arithmetic arithmetic[] = {
    {"A201", single_model::add, [](float a, float b) { return a + b; }},
    {"S201", single_model::subtract, [](float a, float b) { return a - b; }},
    {"M201", single_model::multiply, [](float a, float b) { return a * b; }},
    {"D201", divide_mended, [](float a, float b) { return a / b; }},
};

TEST(SingleRoutines, ArithmeticIsBitExactWithTheRoundingModel)
{
    RuntimeDriver driver({9, 10, 11, 12});
    ASSERT_TRUE(driver.assembled());
    const auto pairs = single_pairs(0x5EED);
    for (const Arithmetic& op : arithmetic) {
        for (const auto& [x, y] : pairs) {
            const single_model::Result want = op.model(x, y);
            const CallResult r = call_two(driver, op.label, x, y);
            ASSERT_EQ(r.regs.bcde(), want.bits)
                << op.label << std::hex << " left " << x << " right " << y;
            ASSERT_EQ(r.error, expected_error(want.error))
                << op.label << std::hex << " left " << x << " right " << y;
            ASSERT_EQ(r.regs.hl(), caller_hl);
            ASSERT_TRUE(r.returned);
        }
        expect_conventions(call_two(driver, op.label, 0x3F800000, 0x40400000));
        expect_conventions(call_two(driver, op.label, 0x00800000, 0x7F000000));
    }
}

// Random operands whose exact results are normal floats: the library's rounding
// (bits dropped, then half away from zero) stays within one unit in the last place
// of the correctly rounded float.
TEST(SingleRoutines, ArithmeticIsWithinOneUlpOfFloat)
{
    RuntimeDriver driver({9, 10, 11, 12});
    ASSERT_TRUE(driver.assembled());
    Random rnd(0xF10A7);
    for (const Arithmetic& op : arithmetic) {
        int checked = 0;
        for (int i = 0; i < 1500; ++i) {
            const std::uint32_t x = pattern(rnd.next() & 1, 64 + rnd.next() % 128, rnd.next());
            const std::uint32_t y = pattern(rnd.next() & 1, 64 + rnd.next() % 128, rnd.next());
            const float f = op.c_float(single_model::to_float(x), single_model::to_float(y));
            if (!std::isnormal(f)) continue;
            const CallResult r = call_two(driver, op.label, x, y);
            const auto got = static_cast<std::int64_t>(r.regs.bcde());
            const auto want = static_cast<std::int64_t>(bits(f));
            ASSERT_LE(std::llabs(got - want), 1)
                << op.label << std::hex << " left " << x << " right " << y;
            ++checked;
        }
        EXPECT_GT(checked, 1000) << op.label;
    }
}

TEST(SingleRoutines, EdgeCasesOfTheArithmetic)
{
    RuntimeDriver driver({9, 10, 11, 12});
    ASSERT_TRUE(driver.assembled());
    struct Case {
        const char* label;
        std::uint32_t left, right, result;
        int error;
    };
    const Case cases[] = {
        {"A201", bits(1.0f), bits(std::ldexp(1.0f, -24)), 0x3F800001, 0},   // guard 80H rounds up
        {"A201", bits(1.0f), bits(std::ldexp(1.0f, -25)), 0x3F800000, 0},
        {"A201", bits(1.0f), bits(std::ldexp(3.0f, -25)), 0x3F800001, 0},
        {"A201", bits(5.0f), bits(-5.0f), 0, 0},
        {"S201", bits(5.0f), bits(5.0f), 0, 0},
        {"A201", 0, 0, 0, 0},
        {"A201", 0x80000000, 0x80000000, 0, 0},
        {"M201", bits(1.5f), bits(1.5f), bits(2.25f), 0},
        {"D201", bits(1.0f), bits(3.0f), 0x3EAAAAAB, 0},   // one third, rounded up
        {"D201", bits(2.0f), bits(3.0f), 0x3F2AAAAB, 0},
        {"M201", bits(1e30f), bits(1e30f), 0x7FFFFFFF, 2},
        {"M201", bits(-1e30f), bits(1e30f), 0xFFFFFFFF, 2},
        {"M201", bits(1e-30f), bits(1e-30f), 0, 2},
        {"M201", bits(std::ldexp(1.0f, 63)), bits(std::ldexp(1.0f, 64)), 0x7F000000, 0},
        {"M201", bits(-5.0f), 0, 0, 0},
        {"D201", bits(5.0f), 0, 0, 1},
        {"D201", bits(-5.0f), 0, 0, 1},
        {"D201", 0, 0, 0, 0},   // a zero dividend wins: no error
        {"D201", bits(1e30f), bits(1e-30f), 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.label << std::hex << " " << k.left << " " << k.right);
        const CallResult r = call_two(driver, k.label, k.left, k.right);
        EXPECT_EQ(r.regs.bcde(), k.result);
        EXPECT_EQ(r.error, expected_error(k.error));
        expect_conventions(r);
    }
}

// An exponent difference of exactly -128 used to wrap to the biased exponent 0FFH
// and give 7F800000H without an error; it is an underflow like any other.
TEST(SingleRoutines, DivisionUnderflowAtExponentDifferenceMinus128)
{
    RuntimeDriver driver({12});
    ASSERT_TRUE(driver.assembled());
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {bits(std::ldexp(1.0f, -126)), bits(4.0f)},
        {bits(0.5f), bits(std::ldexp(1.0f, 127))},
        {bits(-0.5f), bits(std::ldexp(1.0f, 127))},
        {pattern(false, 126, 0x7FFFFF), pattern(true, 254, 0x123456)},
        {pattern(false, 1, 0), pattern(false, 129, 0)},
    };
    for (const auto& [x, y] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << x << " / " << y);
        EXPECT_NE(single_model::divide(x, y, true).bits, 0u);   // the old wrong result
        const CallResult r = call_two(driver, "D201", x, y);
        EXPECT_EQ(r.regs.bcde(), 0u);
        EXPECT_EQ(r.error, 2);
        expect_conventions(r);
    }
    // One step less is no underflow of the difference: 2^-126 / 2 is 2^-127, whose
    // exponent field would be 0, so +0 without an error as before.
    const CallResult r = call_two(driver, "D201", bits(std::ldexp(1.0f, -126)), bits(2.0f));
    EXPECT_EQ(r.regs.bcde(), 0u);
    EXPECT_EQ(r.error, runtime_test::error_sentinel);
    // A dividend of exponent field 255 over one of 127 reads the same 8-bit difference;
    // it is an exponent difference of 128 and overflows like every other one.
    const CallResult big = call_two(driver, "D201", pattern(false, 255, 0), pattern(false, 127, 0));
    EXPECT_EQ(big.regs.bcde(), 0u);
    EXPECT_EQ(big.error, 2);
    const CallResult other =
        call_two(driver, "D201", pattern(false, 254, 0), pattern(false, 126, 0));
    EXPECT_EQ(other.regs.bcde(), 0u);
    EXPECT_EQ(other.error, 2);
}

int order(const CallResult& r)
{
    if (r.flag_z()) return r.flag_s() ? 99 : 0;
    return r.flag_s() ? -1 : 1;
}

int true_order(std::uint32_t x, std::uint32_t y)
{
    const double a = single_model::value(x), b = single_model::value(y);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The largest magnitudes of both signs: their difference's exponent wraps to 0 and
// the difference is the bare leading one, the same as the sum of two zeros.
bool wrapping_extremes(std::uint32_t x, std::uint32_t y)
{
    return (x ^ y) == 0x80000000u && (x & 0x7FFFFFFF) == 0x7F800000;
}

TEST(SingleRoutines, ComparisonsFollowTheValues)
{
    RuntimeDriver driver({13});
    ASSERT_TRUE(driver.assembled());
    auto pairs = single_pairs(0xC0C0);
    Random rnd(5);
    for (int i = 0; i < 300; ++i) {   // one unit apart and sign-mirrored, all exponents
        const std::uint32_t x = rnd.next();
        pairs.emplace_back(x, x + 1);
        pairs.emplace_back(x + 1, x);
        pairs.emplace_back(x, x ^ 0x80000000u);
        pairs.emplace_back(x, x);
    }
    for (const auto& [x, y] : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << x << " against " << y);
        const CallResult ord = call_two(driver, "C202", x, y);
        ASSERT_EQ(order(ord), single_model::compare(x, y));
        if (!wrapping_extremes(x, y)) {
            ASSERT_EQ(order(ord), true_order(x, y));
        }
        // The mended answers differ from the first form only where it called
        // different values equal.
        const int before = single_model::compare_unmended(x, y);
        if (before != order(ord)) {
            ASSERT_EQ(before, 0);
        }
        const CallResult eq = call_two(driver, "C201", x, y);
        ASSERT_EQ(eq.flag_z(), single_model::equal(x, y));
        if (eq.flag_z() != single_model::equal_unmended(x, y)) {
            // Only -x against +x with exponent field 1 changed: no longer equal.
            ASSERT_EQ(x ^ y, 0x80000000u);
            ASSERT_EQ(x >> 23 & 0xFF, 1u);
        }
        ASSERT_EQ(eq.regs.hl(), caller_hl);
        ASSERT_EQ(eq.regs.c, static_cast<std::uint8_t>(y >> 16));
        ASSERT_EQ(eq.regs.de(), static_cast<std::uint16_t>(y));
    }
    expect_conventions(call_two(driver, "C201", 1, 2));
    expect_conventions(call_two(driver, "C202", 1, 2));
}

TEST(SingleRoutines, EdgeCasesOfTheComparisons)
{
    RuntimeDriver driver({13});
    ASSERT_TRUE(driver.assembled());
    const float smallest = std::ldexp(1.0f, -126);
    struct Case {
        const char* label;
        std::uint32_t left, right;
        int want;   // C201: 0 equal, 1 different; C202: order
    };
    const Case cases[] = {
        {"C201", 0, 0x80000000, 0},
        {"C201", bits(1.0f), 0x3F800001, 1},
        {"C202", bits(-1.0f), 0, -1},
        {"C202", bits(2.0f), bits(1.0f), 1},
        {"C202", bits(3.5f), bits(3.5f), 0},
        {"C202", 0x80000000, 0, 0},
        // -x below +x at the smallest normals, and no tiny difference called equal.
        {"C201", bits(-smallest), bits(smallest), 1},
        {"C201", 0x80FFFFFF, 0x00FFFFFF, 1},
        {"C202", bits(-smallest), bits(smallest), -1},
        {"C202", bits(smallest), bits(-smallest), 1},
        {"C202", 0x00800001, 0x00800000, 1},
        {"C202", 0x00800000, 0x00800001, -1},
        {"C202", bits(1.5f * smallest), bits(smallest), 1},
        {"C202", 0x01000001, 0x01000000, 1},
        {"C202", bits(smallest), 0, 1},
        {"C202", 0, bits(smallest), -1},
        {"C202", 0x7F7FFFFF, 0xFF7FFFFF, 1},   // largest finite against its negative
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.label << std::hex << " " << k.left << " " << k.right);
        const CallResult r = call_two(driver, k.label, k.left, k.right);
        if (k.label == std::string("C201")) EXPECT_EQ(r.flag_z() ? 0 : 1, k.want);
        else EXPECT_EQ(order(r), k.want);
        expect_conventions(r);
    }
}

}   // namespace
