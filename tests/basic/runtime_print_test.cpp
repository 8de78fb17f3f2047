/*
 * Checks the print routines by capturing what they send to a port. A PortRecorder set as the
 * machine's hooks collects the characters sent to print_port and keeps any other port output
 * apart. print passes the port the way each entry expects, runs the call, and checks the stack,
 * the error word, that nothing went to another port, and that C still holds the port. The helpers
 * load one value into the register each entry reads, and the tests compare the output with
 * std::to_string or with listed strings.
 */
#include "runtime_driver_test.h"

#include "port_recorder.h"

#include <bit>
#include <gtest/gtest.h>
#include <string>

namespace {

using runtime_test::Regs;
using runtime_test::RuntimeDriver;

constexpr std::uint8_t print_port = 0x42;
// The IX value during calls, the same 0xFF00 the other runtime tests expect back; the port cells
// are addressed from it.
constexpr std::uint16_t ix = 0xFF00;

class PrintRoutines : public ::testing::Test {
protected:
    // Every print routine with the routines it calls.
    PrintRoutines() : driver({2, 7, 10, 11, 16, 18, 19, 22, 23, 24, 25, 26})
    {
        driver.machine().hooks = &ports;
        driver.machine().obligations = core::obligation::ports;
    }

    // Calls `entry` as the Print statement does and returns the characters sent.
    std::string print(const std::string& entry, Regs in)
    {
        const bool cells = entry == "P301" || entry == "P401";
        if (cells) {
            driver.poke_before_call(ix + 1, print_port);
            driver.poke_before_call(ix + 2, 0x00);
            if (entry == "P401") driver.poke_before_call(ix + 3, 0x07);
        } else {
            in.b = 0x00;
            in.c = print_port;
        }
        // Cleared before each call so the returned string holds only this call's output.
        ports.sent.clear();
        ports.elsewhere.clear();
        const runtime_test::CallResult r = driver.call(entry, in);
        EXPECT_TRUE(r.returned) << entry << ": the stack is not as at entry";
        // The port cell IX+01H is the error word's high byte with the default map.
        EXPECT_EQ(r.error & 0xFF, runtime_test::error_sentinel & 0xFF)
            << entry << " wrote the error word";
        EXPECT_EQ(ports.elsewhere, "") << entry << " sent to another port";
        if (!cells) {
            EXPECT_EQ(r.regs.c, print_port) << entry << " lost the port";
        }
        return ports.sent;
    }

    std::string integer(int v)
    {
        Regs in;
        in.set_hl(static_cast<std::uint16_t>(v));
        return print("P001", in);
    }
    std::string byte_value(const char* entry, int v)
    {
        Regs in;
        in.a = static_cast<std::uint8_t>(v);
        return print(entry, in);
    }
    std::string long_value(std::int64_t v)
    {
        Regs in;
        in.set_bcde(static_cast<std::uint32_t>(v));
        return print("P301", in);
    }
    std::string single_bits(std::uint32_t bits)
    {
        Regs in;
        in.set_bcde(bits);
        return print("P401", in);
    }

    basic::testing::PortRecorder ports{print_port};
    RuntimeDriver driver;
};

TEST_F(PrintRoutines, AssembleWithTheRoutinesTheyCall)
{
    EXPECT_TRUE(driver.assembled()) << assembler::assembler_error_list(driver.assembly());
}

TEST_F(PrintRoutines, IntegerAndShortPrintEveryValueAsItsNumber)
{
    // Steps of 7 from -32768 end at 32766, so the explicit list adds 32767 and the other edge
    // values.
    for (int v = -32768; v <= 32767; v += 7) ASSERT_EQ(integer(v), std::to_string(v));
    for (int v : {0, -1, 305, 10000, 32767, -32767, -32768})
        EXPECT_EQ(integer(v), std::to_string(v));
    // P201 prints A as a signed byte, checked for all 256 values.
    for (int v = -128; v <= 127; ++v) ASSERT_EQ(byte_value("P201", v), std::to_string(v));
}

TEST_F(PrintRoutines, BooleanPrintsBitSeven)
{
    // Only bit 7 decides: 80H prints 1 and 7FH prints 0.
    const std::pair<int, const char*> cases[] = {
        {0x00, "0"}, {0xFF, "1"}, {0x80, "1"}, {0x7F, "0"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(byte_value("P101", v), want) << v;
}

TEST_F(PrintRoutines, LongPrintsItsNumberUpToTheMostNegative)
{
    // Includes -2147483648, the value whose magnitude has no positive 32-bit counterpart.
    for (std::int64_t v : {0LL, -1LL, 1000000LL, 2147483647LL, -2147483648LL, -1000000000LL,
                           1000000001LL, 7LL, -99LL})
        EXPECT_EQ(long_value(v), std::to_string(v));
    runtime_test::Random rnd(2024);
    for (int i = 0; i < 300; ++i) {
        const auto v = static_cast<std::int32_t>(rnd.next() ^ (rnd.next() << 16));
        ASSERT_EQ(long_value(v), std::to_string(v));
    }
}

TEST_F(PrintRoutines, SingleShowsSevenDigitsCutNotRounded)
{
    // Digits are cut, not rounded: 3.1415927 prints 3.141592 and 1000000.5 prints 1000000. 9.5e-7
    // and 8388608 already print E, while 1.0e-6 and 8388607 still print digits, and negatives get
    // a leading minus.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1.000000"},
        {-1.0f, "-1.000000"},
        {0.5f, "0.500000"},
        {0.05f, "0.050000"},
        {3.1415927f, "3.141592"},
        {123.456f, "123.4560"},
        {100.0f, "100.0000"},
        {65536.0f, "65536.00"},
        {123456.7f, "123456.7"},
        {1000000.5f, "1000000"},
        {1234567.0f, "1234567"},
        {8388607.0f, "8388607"},
        {9.99999f, "9.999990"},
        {0.000123f, "0.000123"},
        {1.0e-6f, "0.000001"},
        {9.5e-7f, "E"},
        {8388608.0f, "E"},
        {1.0e7f, "E"},
        {-3.75f, "-3.750000"},
        {-1.0e30f, "-E"},
        {3.75f, "3.750000"},
        {-0.75f, "-0.750000"},
        {-1.5f, "-1.500000"},
        // Zero takes the digit path.
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
    };
    for (const auto& [v, want] : cases)
        EXPECT_EQ(single_bits(std::bit_cast<std::uint32_t>(v)), want) << v;
}

}   // namespace
