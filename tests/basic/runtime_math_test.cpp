/*
 * Runs the floating-point function entries of block 14 and checks their results and error words.
 * The sweep labels these entries Sqr, Sin, Cos, Tan, Exp, Ln and Log. The fixture's call checks
 * that each call returns within step_limit, leaves SP four bytes below stack_top and restores IX.
 * One test requires exact bit patterns and error words for listed arguments. Another compares
 * random arguments with the C library within tolerances that grow with the argument, and the last
 * checks one large cosine argument.
 */
#include "runtime_driver_test.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using runtime_test::Regs;
using runtime_test::RuntimeDriver;

// The step budget for one call; a call that reaches it is reported as not returning.
constexpr long step_limit = 400000;

// Holds the result bits read from BC:DE and the error word after the call; value reinterprets the
// bits as a float.
struct MathResult {
    std::uint32_t bits = 0;
    std::uint16_t error = 0;
    float value() const { return std::bit_cast<float>(bits); }
};

class MathFunctions : public ::testing::Test {
protected:
    MathFunctions() : driver({14}) {}

    // The compiled calling sequence: the argument in BC:DE and pushed, the call, and
    // the caller's two POP HL, which must find the argument's four bytes.
    MathResult call(const std::string& entry, std::uint32_t argument)
    {
        Regs in;
        in.set_bcde(argument);
        const runtime_test::CallResult r = driver.call(entry, in, &argument, step_limit);
        EXPECT_LT(r.steps, step_limit) << entry << " did not return";
        // Four bytes below stack_top means the argument is still in place for the caller, so a
        // routine that pops it or leaves extra bytes behind fails here.
        EXPECT_EQ(r.sp, runtime_test::stack_top - 4) << entry << " moved the caller's stack";
        EXPECT_EQ(r.ix, 0xFF00) << entry << " did not restore IX";
        return {r.regs.bcde(), r.error};
    }
    MathResult call(const std::string& entry, float x)
    {
        return call(entry, std::bit_cast<std::uint32_t>(x));
    }

    RuntimeDriver driver;
};

// The error word must still hold the sentinel, which shows the routine did not write it.
constexpr std::uint16_t unchanged = runtime_test::error_sentinel;

TEST_F(MathFunctions, TheBlockAssemblesAlone)
{
    EXPECT_TRUE(driver.assembled()) << assembler::assembler_error_list(driver.assembly());
}

// Bit patterns and error words as the library's own arithmetic gives them.
TEST_F(MathFunctions, ListedValuesAndErrorWords)
{
    struct Case {
        const char* entry;
        std::uint32_t argument, result;
        std::uint16_t error;
    };
    // Saturated results appear as 7F7FFFFFH or FF7FFFFFH, the largest finite float magnitudes,
    // with error word 1 or 2. F001 of -0 (80000000H) counts as negative and gives error 1.
    const Case cases[] = {
        {"F001", 0x00000000, 0x00000000, unchanged},
        {"F001", 0x80000000, 0x00000000, 1},
        {"F001", 0xBF800000, 0x00000000, 1},
        {"F001", 0x40000000, 0x3FB504F3, unchanged},
        {"F001", 0x42C80000, 0x41200000, unchanged},
        {"F001", 0x7F7FFFFF, 0x5F7FFFFF, unchanged},
        {"F003", 0x00000000, 0x3F800000, unchanged},
        {"F003", 0x3FC90FDB, 0x00000000, unchanged},
        {"F003", 0x40490FDB, 0xBF800000, unchanged},
        {"F003", 0x3F800000, 0x3F0A5140, unchanged},
        {"F003", 0x2EDBE6FF, 0x3F800000, 2},   // 1.0E-10: t squared underflows
        {"F002", 0x00000000, 0x00000000, unchanged},
        {"F002", 0x3FC90FDB, 0x3F800000, unchanged},
        {"F002", 0x40490FDB, 0x00000000, unchanged},
        {"F002", 0x2EDBE6FF, 0x00000000, unchanged},
        {"F004", 0x3FC90FDB, 0x7F7FFFFF, 2},
        {"F004", 0xBFC90FDB, 0x7F7FFFFF, 2},
        {"F004", 0x3F800000, 0x3FC75923, unchanged},
        {"F004", std::bit_cast<std::uint32_t>(9.999999e-16f), 0x00000000, unchanged},
        {"F005", 0x00000000, 0x3F7FFFFF, unchanged},
        {"F005", 0x3F800000, 0x402DF855, unchanged},
        {"F005", 0xBF800000, 0x3EBC5AB1, unchanged},
        {"F005", 0x42B20000, 0x7F7FFFFF, 2},
        {"F005", 0xC2B20000, 0x00000000, unchanged},
        {"F006", 0x3F800000, 0x00000000, unchanged},
        {"F006", 0x00000000, 0xFF7FFFFF, 2},
        {"F006", 0xBF800000, 0xFF7FFFFF, 1},
        {"F006", 0x40000000, 0x3F317218, unchanged},
        {"F006", 0x3F000000, 0xBF317218, unchanged},
        {"F006", 0x41200000, 0x40135D8E, unchanged},
        {"F006", 0x7F000000, 0x42B00F34, unchanged},
        {"F006", 0x00800000, 0xFF7FFFFF, 1},
        {"F007", 0x00000000, 0xFF7FFFFF, 1},
        {"F007", 0x41200000, 0x3F800000, unchanged},
        {"F007", 0x42C80000, 0x40000000, unchanged},
        {"F007", std::bit_cast<std::uint32_t>(0.001f), 0xC0400000, unchanged},
        {"F007", 0x3F800000, 0x00000000, unchanged},
        // At the limit itself Exp counts as beyond it.
        {"F005", 0x42B17218, 0x7F7FFFFF, 2},
        {"F005", 0xC2B17218, 0x00000000, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entry << " of " << std::hex << c.argument);
        const MathResult r = call(c.entry, c.argument);
        EXPECT_EQ(r.bits, c.result) << std::hex << r.bits;
        EXPECT_EQ(r.error, c.error);
    }
}

// Over each function's range, against the C library in double precision, within
// the approximation's stated error and the rounding of the steps: the reduction of a
// large argument (Exp's |x| / ln 2, Ln's e * ln 2) costs a few units in the last
// place of a value of that size.
TEST_F(MathFunctions, SweepsStayCloseToTheCLibrary)
{
    runtime_test::Random rnd(314);
    auto uniform = [&rnd](double lo, double hi) {
        return lo + (hi - lo) * (rnd.next() / 4294967296.0);
    };
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(uniform(0, 1e6));
        // The bound is relative, 2.5e-7 of the root: at x = 1e6 the root 1000 may be off by
        // 0.00025.
        EXPECT_NEAR(call("F001", x).value(), std::sqrt(double{x}), std::sqrt(double{x}) * 2.5e-7)
            << "Sqr " << x;
        const float a = static_cast<float>(uniform(-20, 20));
        EXPECT_NEAR(call("F003", a).value(), std::cos(double{a}), 2e-6) << "Cos " << a;
        EXPECT_NEAR(call("F002", a).value(), std::sin(double{a}), 2e-6) << "Sin " << a;
        const float e = static_cast<float>(uniform(-80, 80));
        // The bound grows with |e| to cover the reduction: at e = 80 it is exp(80) times (1e-6 +
        // 1.92e-5).
        EXPECT_NEAR(call("F005", e).value(), std::exp(double{e}),
                    std::exp(double{e}) * (1e-6 + std::fabs(e) * 2.4e-7))
            << "Exp " << e;
        // Taking exp of a uniform exponent spreads l evenly in magnitude from about e^-80 to e^80,
        // so both tiny and huge arguments occur.
        const float l = static_cast<float>(std::exp(uniform(-80, 80)));
        const double ln = std::log(double{l}), lg = std::log10(double{l});
        EXPECT_NEAR(call("F006", l).value(), ln, 2e-6 + std::fabs(ln) * 2.4e-7) << "Ln " << l;
        EXPECT_NEAR(call("F007", l).value(), lg, 1e-6 + std::fabs(lg) * 2.4e-7) << "Log " << l;
        const float t = static_cast<float>(uniform(-1.5, 1.5));
        // The allowance scales with 1 + tan^2, the derivative of tan, so it widens near ±1.5,
        // where a small error in t moves the result the most.
        EXPECT_NEAR(call("F004", t).value(), std::tan(double{t}),
                    2e-6 * (1 + std::tan(double{t}) * std::tan(double{t})))
            << "Tan " << t;
    }
}

TEST_F(MathFunctions, CosineOfAnAngleWhoseQuotientRoundsToFourIsNearOne)
{
    // The tolerance is 1e-3, looser than in the sweep, and the argument lies far outside the
    // sweep's range of -20 to 20.
    const MathResult r = call("F003", 4800.353515625f);
    EXPECT_NEAR(r.value(), std::cos(4800.353515625), 1e-3);
}

}   // namespace
