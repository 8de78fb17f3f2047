/*
 * Checks the fixed-width text record that trace_line builds from a machine's state, and the column
 * header that labels it. Each test gets a reset machine from after_reset, sets a count, registers
 * or an instruction text, and compares substrings and lengths of the record. A full record is 105
 * characters, and a count longer than its field widens the line instead of being cut.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "shell/run/trace_record.h"

using shell::trace_line;

namespace {

// ff_defaults decides whether the reset leaves the registers at FF; the first test's expected
// record, all FF after reset, relies on it being true.
std::unique_ptr<core::Machine> after_reset(bool ff_defaults)
{
    auto m = std::make_unique<core::Machine>();
    m->opt_ff_defaults = ff_defaults;
    m->opt_unofficial = 0;
    core::reset_cpu(*m, 0x0000);
    return m;
}

}   // namespace

TEST(TraceRecord, FirstInstructionAfterResetReadsAsWorkedOut)
{
    auto m = after_reset(true);
    m->memory[0] = 0x3E;   // LD A,05H
    m->memory[1] = 0x05;
    core::execute_instruction(*m);
    // The record shows the count 1 and PC 0000, the instruction's own address rather than the next
    // one; A already holds 05 while the flags still read FF as 11111111.
    const std::string expected =
        "1      0000  LD A,05H        05 11111111  "
        "FF FF FF FF FF FF FFFF FFFF FFFF "
        "FF 11111111  FF FF FF FF FF FF";
    EXPECT_EQ(trace_line(*m), expected);
    EXPECT_EQ(expected.size(), 105u);
}

TEST(TraceRecord, FieldsKeepTheirColumnsAtTheirWidestValues)
{
    struct Case {
        long long count;
        const char* text;
        const char* head;
    };
    const Case cases[] = {
        {1234567, "LD (IX+7FH),0FFH", "12345670000  LD (IX+7FH),0FFH00 "},   // both fields full
        {42, "NMI", "42     0000  NMI             00 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        auto m = after_reset(false);
        m->instruction_count = k.count;
        const std::string line = trace_line(*m, k.text);
        EXPECT_EQ(line.substr(0, 32), k.head);
        EXPECT_EQ(line.size(), 105u);
    }
}

TEST(TraceRecord, LongerCountsAreWrittenWhole)
{
    auto m = after_reset(false);
    m->instruction_count = 12345678901LL;
    const std::string line = trace_line(*m, "NOP");
    // An eleven-digit count is four characters wider than its field, so the line grows from 105 to
    // 109.
    EXPECT_EQ(line.substr(0, 17), "123456789010000  ");
    EXPECT_EQ(line.size(), 109u);
}

TEST(TraceRecord, NmiRecordShowsTheRoutineAddress)
{
    auto m = after_reset(false);
    m->reg_pc = 0x1234;
    m->reg_sp = 0x8000;
    core::accept_nmi(*m);
    EXPECT_EQ(trace_line(*m).substr(0, 29), "1      0066  NMI             ");
}

TEST(TraceRecord, RegistersAndFlagsSitInTheirColumns)
{
    auto m = after_reset(false);
    m->reg_a = 0x12;
    // Flags are printed in SZYHXPNC order, so S and C give 10000001, and Z with N below gives
    // 01000010.
    m->f = core::flag::s | core::flag::c;
    m->set_bc(0x3456);
    m->set_de(0x789A);
    m->set_hl(0xBCDE);
    m->reg_ix = 0x1111;
    m->reg_iy = 0x2222;
    m->reg_sp = 0x3333;
    m->alt_a = 0xA1;
    m->alt_f = core::flag::z | core::flag::n;
    m->alt_b = 0xB1;
    m->alt_c = 0xC1;
    m->alt_d = 0xD1;
    m->alt_e = 0xE1;
    m->alt_h = 0x81;
    m->alt_l = 0x71;
    EXPECT_EQ(trace_line(*m, "NOP").substr(29),
              "12 10000001  34 56 78 9A BC DE 1111 2222 3333 A1 01000010  B1 C1 D1 E1 81 71");
}

TEST(TraceRecord, HeaderLabelsStartAtTheirFields)
{
    const std::string header(shell::trace_column_header);
    EXPECT_EQ(header,
              "No.    PC    Instruction     A  SZYHXPNC  B  C  D  E  H  L  IX   IY   SP"
              "   A' SZYHXPNC' B' C' D' E' H' L'");
    EXPECT_EQ(header.size(), 105u);
    struct Label {
        const char* text;
        std::size_t position;
    };
    const Label labels[] = {
        {"No.", 1},        {"PC", 8},  {"Instruction", 14}, {"A ", 30},
        {"SZYHXPNC ", 33}, {"B ", 43}, {"C ", 46},          {"L ", 58},
        {"IX", 61},        {"IY", 66}, {"SP", 71},          {"A'", 76},
        {"SZYHXPNC'", 79}, {"B'", 89}, {"H'", 101},         {"L'", 104},
    };
    // Positions are one-based columns, hence position - 1 as the substring start.
    for (const Label& l : labels)
        EXPECT_EQ(header.substr(l.position - 1, std::string(l.text).size()), l.text) << l.text;
}
