/*
 * Checks single steps of execute_instruction against expected registers, memory, flags, T-state
 * counts and disassembly text. It covers the unprefixed, CB, ED, DD/FD and DD CB/FD CB groups, the
 * system's own undocumented flag rules, and which writes set last_write_address. Most tests are
 * tables of Case entries for run_cases, which builds a fresh machine, places the program, runs
 * setup, steps the given number of times and then runs check. The remaining tests set up the
 * machine in their own loops. Some setups clear opt_unofficial to show an undocumented opcode
 * refused as UNRECOGNIZED.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"
#include "disasm/step_text.h"

using namespace core;
using namespace core_test;

namespace {

// Short names for the flag bits, so expected values read like the flags they stand for.
constexpr std::uint8_t s = flag::s, z = flag::z, h = flag::h, pv = flag::pv, n = flag::n,
                       c = flag::c, x = flag::x, y = flag::y;

// One program, the state it starts from, the steps it runs, and what must hold.
struct Case {
    const char* name;
    std::vector<int> program;   // placed at `at`
    // Captureless lambdas convert to these pointers. setup runs once the program, PC and SP are in
    // place, and check runs after the last step.
    void (*setup)(Machine&);
    void (*check)(const Machine&);
    // This is the number of execute_instruction calls; a repeating block instruction needs one
    // call per iteration.
    int steps = 1;
    // The load address. A program placed near FFFFh continues at 0000h because the loader's
    // address is 16 bits wide.
    std::uint16_t at = 0x1000;
};

void run_cases(const std::vector<Case>& cases)
{
    for (const Case& k : cases) {
        // Tags any failure inside the loop with the case name.
        SCOPED_TRACE(k.name);
        auto m = std::make_unique<Machine>();
        std::uint16_t address = k.at;
        // address is a uint16_t, so program bytes past FFFFh wrap to 0000h; the CALL at FFFEh case
        // relies on this.
        for (int b : k.program) m->memory[address++] = static_cast<std::uint8_t>(b);
        m->reg_pc = k.at;
        // With SP at 8000h, a push stores its high byte at 7FFFh and its low byte at 7FFEh.
        m->reg_sp = 0x8000;
        k.setup(*m);
        for (int i = 0; i < k.steps; ++i) execute_instruction(*m);
        k.check(*m);
    }
}

// Disassembly of the step just executed. The tests expect it to show the operands as fetched, even
// after the instruction has overwritten them.
std::string text(const Machine& m)
{
    return disasm::last_instruction(m);
}

}   // namespace

TEST(Unprefixed, OperandsAreReadOnceBeforeTheInstructionWrites)
{
    run_cases({
        {"LD (HL),H and LD (HL),L",
         {0x74, 0x75},
         [](Machine& m) { m.set_hl(0x1234); },
         [](const Machine& m) { EXPECT_EQ(m.memory[0x1234], 0x34); },
         2},
        {"LD (HL),H",
         {0x74},
         [](Machine& m) { m.set_hl(0x1234); },
         [](const Machine& m) { EXPECT_EQ(m.memory[0x1234], 0x12); }},
        {"EX (SP),HL across the top of memory",
         {0xE3},
         [](Machine& m) {
             // With SP at FFFFh, the high byte of the stack word is at 0000h. HL takes 78h from
             // FFFFh and 56h from 0000h, then L and H go back to the same two addresses. The
             // recorded address is the low byte's.
             m.reg_sp = 0xFFFF;
             m.set_hl(0x1234);
             m.memory[0xFFFF] = 0x78;
             m.memory[0x0000] = 0x56;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.hl(), 0x5678);
             EXPECT_EQ(m.memory[0xFFFF], 0x34);
             EXPECT_EQ(m.memory[0x0000], 0x12);
             EXPECT_EQ(m.last_write_address, 0xFFFF);
         }},
        {"CALL at FFFEh pushes 0001h",
         {0xCD, 0x00, 0x20},
         [](Machine&) {},
         [](const Machine& m) {
             // A CALL at FFFEh fetches its operand from FFFFh and 0000h, so the return address
             // wraps to 0001h: 00h is pushed to 7FFFh and 01h to 7FFEh.
             EXPECT_EQ(m.reg_pc, 0x2000);
             EXPECT_EQ(m.memory[0x7FFF], 0x00);
             EXPECT_EQ(m.memory[0x7FFE], 0x01);
         },
         1,
         0xFFFE},
        {"RST 38h at FFFFh pushes 0000h",
         {0xFF},
         [](Machine&) {},
         [](const Machine& m) {
             // After fetching the RST at FFFFh, PC has wrapped to 0000h, and that is the value
             // pushed.
             EXPECT_EQ(m.reg_pc, 0x0038);
             EXPECT_EQ(m.memory[0x7FFF], 0x00);
             EXPECT_EQ(m.memory[0x7FFE], 0x00);
         },
         1,
         0xFFFF},
        {"CALL overwriting its own operand",
         {0xCD, 0x34, 0x12},
         [](Machine& m) { m.reg_sp = 0x1003; },
         [](const Machine& m) {
             // With SP at 1003h, the return address 1003h goes to 1002h and 1001h, and 1001h held
             // the operand's low byte. The jump still reaches 1234h because the operand was read
             // before the push.
             EXPECT_EQ(m.reg_pc, 0x1234);
             EXPECT_EQ(text(m), "CALL 1234H");
             EXPECT_EQ(m.memory[0x1001], 0x03);   // the return address is there now
         }},
        {"LD (nn),A into its own operand",
         {0x32, 0x01, 0x10},
         [](Machine& m) { m.reg_a = 0x99; },
         [](const Machine& m) {
             // The store lands on the instruction's own operand low byte, yet the text still reads
             // 1001H.
             EXPECT_EQ(m.memory[0x1001], 0x99);
             EXPECT_EQ(m.last_write_address, 0x1001);
             EXPECT_EQ(text(m), "LD (1001H),A");
         }},
        {"JR to itself",
         {0x18, 0xFE},
         [](Machine&) {},
         [](const Machine& m) {
             // JR FEh jumps by -2 from 1002h back to 1000h. The text counts from the start of the
             // instruction, so it reads $+00H.
             EXPECT_EQ(m.reg_pc, 0x1000);
             EXPECT_EQ(text(m), "JR $+00H");
         }},
        {"DJNZ falls through at B = 1",
         {0x10, 0x10},
         [](Machine& m) { m.reg_b = 1; },
         [](const Machine& m) {
             // B goes from 1 to 0, so the jump is not taken; this costs 8 T-states and PC moves
             // past both bytes.
             EXPECT_EQ(m.reg_b, 0);
             EXPECT_EQ(m.tstates, 8);
             EXPECT_EQ(m.reg_pc, 0x1002);
         }},
        {"DJNZ loops at B = 0",
         {0x10, 0x10},
         [](Machine& m) { m.reg_b = 0; },
         [](const Machine& m) {
             // B wraps from 0 to FFh and the loop is taken: 13 T-states, and PC becomes 1002h +
             // 10h = 1012h.
             EXPECT_EQ(m.reg_b, 0xFF);
             EXPECT_EQ(m.tstates, 13);
             EXPECT_EQ(m.reg_pc, 0x1012);
         }},
        {"POP AF of 00FFh",
         {0xF1},
         [](Machine& m) {
             // Only 8000h is set, so POP AF loads F = FFh, X and Y included, and A = 00h from
             // 8001h.
             m.memory[0x8000] = 0xFF;
             m.reg_a = 0x55;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_a, 0x00);
             EXPECT_EQ(m.f, 0xFF);
         }},
        {"CCF with C set",
         {0x3F},
         [](Machine& m) { m.f = c | n; },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m), h); }},
        {"SCF",
         {0x37},
         [](Machine& m) { m.f = h | n; },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m), c); }},
    });
}

TEST(Unprefixed, DaaFollowsTheChip)
{
    struct DaaCase {
        int a, f, result, flags;
    };
    // Each row gives A and F before DAA, then A and the documented flags after. For 9Ah with no
    // flags, both digits exceed 9, so 66h is added: 9Ah + 66h = 100h. That leaves 00h with Z, H
    // from the low digit's carry, P/V for even parity, and C.
    constexpr DaaCase cases[] = {
        {0x12, h, 0x18, pv},           // after 09h + 09h
        {0x20, c, 0x80, s | c},        // after 90h + 90h
        {0x0F, h | n, 0x09, pv | n},   // after 10h - 01h
        {0x9A, 0, 0x00, z | h | pv | c},
        {0x99, 0, 0x99, s | pv},
        {0x00, c | n, 0xA0, s | pv | n | c},
        {0x06, h | n, 0x00, z | pv | n},   // H stays set below a low digit of 6
        {0x0A, h | n, 0x04, n},
    };
    for (const DaaCase& k : cases) {
        // The trace names a failing row by its A and F in hex.
        SCOPED_TRACE(testing::Message() << std::hex << k.a << " " << k.f);
        auto m = machine_with({0x27});
        m->reg_a = static_cast<std::uint8_t>(k.a);
        m->f = static_cast<std::uint8_t>(k.f);
        execute_instruction(*m);
        EXPECT_EQ(m->reg_a, k.result);
        // documented_flags drops X and Y, so only S, Z, H, P/V, N and C are compared here.
        EXPECT_EQ(documented_flags(*m), k.flags);
    }
}

TEST(CbGroup, MemoryOperandsBitAndUnofficialShift)
{
    run_cases({
        {"RLC (HL)",
         {0xCB, 0x06},
         [](Machine& m) {
             m.set_hl(0x1234);
             m.memory[0x1234] = 0x80;
         },
         [](const Machine& m) {
             // 80h rotates to 01h, with bit 7 going into C. The step takes 15 T-states and moves
             // PC past both bytes.
             EXPECT_EQ(m.memory[0x1234], 0x01);
             EXPECT_EQ(documented_flags(m), c);
             EXPECT_EQ(m.tstates, 15);
             EXPECT_EQ(m.last_write_address, 0x1234);
             EXPECT_EQ(m.reg_pc, 0x1002);
         }},
        {"BIT 0,(HL) writes nothing",
         {0xCB, 0x46},
         [](Machine& m) {
             m.set_hl(0x1234);
             m.memory[0x1234] = 0xFE;
             // last_write_address is preset to 7, so an unchanged 7 shows that no write was
             // recorded.
             m.last_write_address = 7;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.tstates, 12);
             EXPECT_EQ(m.memory[0x1234], 0xFE);
             EXPECT_EQ(m.last_write_address, 7);
             // Bit 0 of FEh is clear, which gives Z, a copy of Z in P/V, and H set.
             EXPECT_EQ(documented_flags(m), z | h | pv);
         }},
        {"BIT 7,H",
         {0xCB, 0x7C},
         [](Machine& m) {
             m.reg_h = 0x80;
             // C is preset to show that BIT keeps it. Bit 7 of 80h is set, so the result has S and
             // no Z.
             m.f = c;
         },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m), s | h | c); }},
        {"BIT 3,A takes X from the bit",
         {0xCB, 0x5F},
         [](Machine& m) { m.reg_a = 0x08; },
         [](const Machine& m) { EXPECT_EQ(m.f, h | x); }},
        {"BIT 3,A of F7h",
         {0xCB, 0x5F},
         [](Machine& m) { m.reg_a = 0xF7; },
         [](const Machine& m) { EXPECT_EQ(m.f, z | h | pv); }},
        {"SLL A",
         {0xCB, 0x37},
         [](Machine& m) { m.reg_a = 0x80; },
         [](const Machine& m) {
             // SLL shifts left and puts 1 into bit 0, so 80h becomes 01h, with C taken from bit 7.
             EXPECT_EQ(m.reg_a, 0x01);
             EXPECT_EQ(documented_flags(m), c);
             EXPECT_EQ(text(m), "SLL A");
             EXPECT_EQ(m.tstates, 8);
         }},
        {"SLL (HL) refused",
         {0xCB, 0x36},
         [](Machine& m) {
             // With opt_unofficial cleared, CB 36 is not executed: memory and last_write_address
             // stay as they were, and the text reads UNRECOGNIZED.
             m.opt_unofficial = 0;
             m.set_hl(0x2000);
             m.memory[0x2000] = 0x80;
             m.last_write_address = 7;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.memory[0x2000], 0x80);
             EXPECT_EQ(m.last_write_address, 7);
             EXPECT_EQ(text(m), "UNRECOGNIZED");
         }},
        {"SET 7,(HL)",
         {0xCB, 0xFE},
         [](Machine& m) {
             m.set_hl(0x2000);
             // Z and C are preset to show that SET changes no flag. A CB write to (HL) takes 15
             // T-states.
             m.f = z | c;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.memory[0x2000], 0x80);
             EXPECT_EQ(m.tstates, 15);
             EXPECT_EQ(m.f, z | c);
             EXPECT_EQ(m.last_write_address, 0x2000);
         }},
        {"RES 0,(HL) changes no flag",
         {0xCB, 0x86},
         [](Machine& m) {
             m.set_hl(0x2000);
             m.memory[0x2000] = 0x01;
             m.f = 0;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.memory[0x2000], 0x00);
             EXPECT_EQ(m.f, 0);
         }},
        {"RR B",
         {0xCB, 0x18},
         [](Machine& m) {
             // RR moves the old C into bit 7 and bit 0 into C, so 01h with C gives 80h with C. S
             // comes from bit 7, and 80h has odd parity, so P/V stays clear.
             m.reg_b = 0x01;
             m.f = c;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_b, 0x80);
             EXPECT_EQ(documented_flags(m), s | c);
         }},
    });
}

TEST(EdGroup, BlockInstructions)
{
    run_cases({
        {"LDIR, one byte per step",
         {0xED, 0xB0},
         [](Machine& m) {
             // These are two steps of LDIR from BC = 3. Each repeating step copies one byte,
             // leaves BC nonzero so P/V is set, and returns PC to the ED byte.
             m.set_hl(0x2000);
             m.set_de(0x3000);
             m.set_bc(3);
             m.memory[0x2000] = 1;
             m.memory[0x2001] = 2;
             m.memory[0x2002] = 3;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_pc, 0x1000);
             // The value 21 after two steps shows that tstates holds the count of the last step
             // alone, not the sum.
             EXPECT_EQ(m.tstates, 21);
             EXPECT_EQ(m.flag_pv(), 1);
             EXPECT_EQ(m.memory[0x3001], 2);
             EXPECT_EQ(m.last_write_address, 0x3001);
         },
         2},
        {"LDIR, last step",
         {0xED, 0xB0},
         [](Machine& m) {
             // The third step brings BC to 0, so LDIR ends with P/V clear, 16 T-states, and PC
             // past the instruction.
             m.set_hl(0x2000);
             m.set_de(0x3000);
             m.set_bc(3);
         },
         [](const Machine& m) {
             EXPECT_EQ(m.bc(), 0);
             EXPECT_EQ(m.flag_pv(), 0);
             EXPECT_EQ(m.tstates, 16);
             EXPECT_EQ(m.reg_pc, 0x1002);
         },
         3},
        {"LDI keeps S, Z and C",
         {0xED, 0xA0},
         [](Machine& m) {
             m.set_bc(1);
             // BC goes from 1 to 0, so P/V ends clear. H and N are cleared, while S, Z and C are
             // kept.
             m.f = s | z | h | n | c;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.bc(), 0);
             EXPECT_EQ(documented_flags(m), s | z | c);
         }},
        {"CPIR stops at the match",
         {0xED, 0xB1},
         [](Machine& m) {
             // The first step compares 10h and repeats. The second finds 42h at 2001h and stops
             // with Z, leaving BC at 0Eh and HL one past the match. P/V is set because BC is not
             // 0, and C is kept.
             m.reg_a = 0x42;
             m.set_hl(0x2000);
             m.set_bc(0x10);
             m.memory[0x2000] = 0x10;
             m.memory[0x2001] = 0x42;
             m.memory[0x2002] = 0x99;
             m.f = c;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_pc, 0x1002);
             EXPECT_EQ(m.bc(), 0x0E);
             EXPECT_EQ(m.hl(), 0x2002);
             EXPECT_EQ(documented_flags(m), z | pv | n | c);
         },
         2},
        {"CPI borrows from bit 4",
         {0xED, 0xA1},
         [](Machine& m) {
             // 10h - 01h borrows from bit 4, which sets H. The mask keeps P/V and C out of the
             // check.
             m.reg_a = 0x10;
             m.set_hl(0x2000);
             m.memory[0x2000] = 0x01;
         },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m) & (s | z | h | n), h | n); }},
        {"INIR with B = 1",
         {0xED, 0xB2},
         [](Machine& m) {
             // With B = 1, the single iteration takes B to 0, which sets Z and ends INIR after 16
             // T-states.
             m.reg_b = 1;
             m.reg_c = 0x10;
             m.io_ports[0x10] = 0x80;
             m.set_hl(0x2000);
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_b, 0);
             EXPECT_EQ(m.flag_z(), 1);
             EXPECT_EQ(m.flag_n(), 1);   // bit 7 of the byte read
             EXPECT_EQ(m.tstates, 16);
             EXPECT_EQ(m.reg_pc, 0x1002);
             EXPECT_EQ(m.memory[0x2000], 0x80);
         }},
        {"INI takes the port from C alone",
         {0xED, 0xA2},
         [](Machine& m) {
             // B is 12h and C is 34h, and the byte comes from port 34h, so B plays no part in
             // choosing the port.
             m.set_bc(0x1234);
             m.io_ports[0x34] = 0x5A;
             m.set_hl(0x2000);
         },
         [](const Machine& m) { EXPECT_EQ(m.memory[0x2000], 0x5A); }},
        {"OUTI takes N from the next byte",
         {0xED, 0xA3},
         [](Machine& m) {
             // OUTI sends the byte at 4000h, which is 00h, to port 20h. N follows bit 7 of the
             // byte at 4001h.
             m.set_hl(0x4000);
             m.memory[0x4001] = 0x80;
             m.reg_b = 2;
             m.reg_c = 0x20;
             m.io_ports[0x20] = 0xEE;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.io_ports[0x20], 0x00);
             EXPECT_EQ(m.flag_n(), 1);
         }},
    });
}

TEST(EdGroup, PortsInterruptsAndTransfers)
{
    run_cases({
        {"IN (C) sets flags only",
         {0xED, 0x70},
         [](Machine& m) {
             // ED 70 reads port 10h but stores the byte nowhere, so A keeps 55h. The byte 00h
             // gives Z and even parity.
             m.reg_c = 0x10;
             m.io_ports[0x10] = 0x00;
             m.reg_a = 0x55;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_a, 0x55);
             EXPECT_EQ(documented_flags(m), z | pv);
         }},
        {"IN (C) refused",
         {0xED, 0x70},
         [](Machine& m) {
             // Refused, the step consumes only the ED byte, so PC ends at 1001h.
             m.opt_unofficial = 0;
             m.f = 0;
         },
         [](const Machine& m) {
             EXPECT_EQ(text(m), "UNRECOGNIZED");
             EXPECT_EQ(m.f, x | y);   // the constant the step forces
             EXPECT_EQ(m.reg_pc, 0x1001);
         }},
        {"OUT (C),0 sends 0",
         {0xED, 0x71},
         [](Machine& m) {
             // ED 71 writes 00h to the port named by C, whatever A holds.
             m.reg_a = 0x55;
             m.reg_c = 0x20;
             m.io_ports[0x20] = 0xEE;
         },
         [](const Machine& m) { EXPECT_EQ(m.io_ports[0x20], 0x00); }},
        {"NEG of 80h",
         {0xED, 0x44},
         [](Machine& m) { m.reg_a = 0x80; },
         [](const Machine& m) {
             // 0 - 80h overflows back to 80h, so P/V is set along with S, N and C.
             EXPECT_EQ(m.reg_a, 0x80);
             EXPECT_EQ(documented_flags(m), s | pv | n | c);
         }},
        {"NEG of 00h",
         {0xED, 0x44},
         [](Machine& m) { m.reg_a = 0x00; },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m), z | n); }},
        {"NEG of 01h",
         {0xED, 0x44},
         [](Machine& m) { m.reg_a = 0x01; },
         [](const Machine& m) {
             // 0 - 01h gives FFh, borrowing from bit 4 for H and from bit 8 for C.
             EXPECT_EQ(m.reg_a, 0xFF);
             EXPECT_EQ(documented_flags(m), s | h | n | c);
         }},
        {"LD A,I reports IFF2",
         {0xED, 0x57},
         [](Machine& m) {
             // P/V copies IFF2, and Z comes from I = 0. C is kept, while H and N are cleared.
             m.iff2 = true;
             m.reg_i = 0;
             m.f = c | h | n;
         },
         [](const Machine& m) { EXPECT_EQ(documented_flags(m), z | pv | c); }},
        {"RETN restores IFF1 and enables both buttons",
         {0xED, 0x45},
         [](Machine& m) {
             // RETN pops 1234h from 8000h, copies IFF2 into IFF1, and sets nmi_button_enabled;
             // int_button_enabled follows IFF2.
             m.iff2 = true;
             m.memory[0x8000] = 0x34;
             m.memory[0x8001] = 0x12;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_pc, 0x1234);
             EXPECT_TRUE(m.iff1);
             EXPECT_TRUE(m.nmi_button_enabled);
             EXPECT_TRUE(m.int_button_enabled);
         }},
        {"RETN with IFF2 clear leaves INT off",
         {0xED, 0x45},
         [](Machine&) {},
         [](const Machine& m) {
             EXPECT_TRUE(m.nmi_button_enabled);
             EXPECT_FALSE(m.int_button_enabled);
         }},
        {"RETI touches no button",
         {0xED, 0x4D},
         [](Machine& m) { m.iff2 = true; },
         [](const Machine& m) {
             // RETI copies IFF2 into IFF1 as RETN does, but leaves both button flags false.
             EXPECT_TRUE(m.iff1);
             EXPECT_FALSE(m.nmi_button_enabled);
             EXPECT_FALSE(m.int_button_enabled);
         }},
        {"LD (FFFFh),BC and back",
         {0xED, 0x43, 0xFF, 0xFF, 0xED, 0x5B, 0xFF, 0xFF},
         [](Machine& m) { m.set_bc(0x1234); },
         [](const Machine& m) {
             // ED 43 stores C at FFFFh and B at 0000h across the wrap, and ED 5B then reads the
             // same two addresses into DE.
             EXPECT_EQ(m.memory[0xFFFF], 0x34);
             EXPECT_EQ(m.memory[0x0000], 0x12);
             EXPECT_EQ(m.de(), 0x1234);
         },
         2},
        {"LD (nn),SP",
         {0xED, 0x73, 0x00, 0x20},
         [](Machine& m) { m.reg_sp = 0x1234; },
         [](const Machine& m) {
             EXPECT_EQ(m.memory[0x2000], 0x34);
             EXPECT_EQ(m.memory[0x2001], 0x12);
             // A 16-bit store records the address of its low byte.
             EXPECT_EQ(m.last_write_address, 0x2000);
         }},
        {"RLD",
         {0xED, 0x6F},
         [](Machine& m) {
             m.reg_a = 0x12;
             m.set_hl(0x2000);
             m.memory[0x2000] = 0x34;
             m.f = c;
         },
         [](const Machine& m) {
             // A's low digit takes the high digit of (HL), and (HL) becomes its own low digit
             // followed by A's old low digit. So 12h and 34h give 13h and 42h.
             EXPECT_EQ(m.reg_a, 0x13);
             EXPECT_EQ(m.memory[0x2000], 0x42);
             EXPECT_EQ(documented_flags(m), c);   // 13h has odd parity
         }},
        {"RRD",
         {0xED, 0x67},
         [](Machine& m) {
             m.reg_a = 0x12;
             m.set_hl(0x2000);
             m.memory[0x2000] = 0x34;
         },
         [](const Machine& m) {
             // A's low digit takes the low digit of (HL), and (HL) becomes A's old low digit
             // followed by its own high digit. So 12h and 34h give 14h and 23h, and 14h has even
             // parity.
             EXPECT_EQ(m.reg_a, 0x14);
             EXPECT_EQ(m.memory[0x2000], 0x23);
             EXPECT_EQ(documented_flags(m), pv);
         }},
    });
}

TEST(IndexGroup, HalvesDisplacementsAndWrap)
{
    run_cases({
        {"LD B,IXh refused",
         {0xDD, 0x44},
         [](Machine& m) {
             m.opt_unofficial = 0;
             m.reg_ix = 0x1234;
         },
         [](const Machine& m) {
             // Refused, only the DD prefix is consumed, so PC is 1001h and B keeps 0.
             EXPECT_EQ(m.reg_b, 0);
             EXPECT_EQ(m.reg_pc, 0x1001);
         }},
        {"LD B,IYh",
         {0xFD, 0x44},
         [](Machine& m) { m.reg_iy = 0xAB12; },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_b, 0xAB);
             EXPECT_EQ(text(m), "LD B,IYh");
             // An index-half load takes 8 T-states and appears in the text as IYh.
             EXPECT_EQ(m.tstates, 8);
         }},
        {"displacement 80h",
         {0xDD, 0x7E, 0x80},
         [](Machine& m) {
             // Displacement 80h is signed, so it means -128: 2080h - 80h = 2000h, shown as IX-80H.
             m.reg_ix = 0x2080;
             m.memory[0x2000] = 0x77;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.reg_a, 0x77);
             EXPECT_EQ(text(m), "LD A,(IX-80H)");
         }},
        {"IX + d past FFFFh",
         {0xDD, 0x77, 0x20},
         [](Machine& m) {
             m.reg_ix = 0xFFF0;
             m.reg_a = 0x42;
         },
         [](const Machine& m) {
             // FFF0h + 20h = 10010h, which is cut to 0010h for both the store and the recorded
             // address.
             EXPECT_EQ(m.memory[0x0010], 0x42);
             EXPECT_EQ(m.last_write_address, 0x0010);
         }},
        {"INC IX wraps, no flags",
         {0xDD, 0x23},
         [](Machine& m) {
             m.reg_ix = 0xFFFF;
             m.f = 0;
         },
         [](const Machine& m) {
             // INC IX wraps FFFFh to 0000h and leaves F untouched.
             EXPECT_EQ(m.reg_ix, 0);
             EXPECT_EQ(m.f, 0);
         }},
        {"LD IXh,IXl",
         {0xDD, 0x65},
         [](Machine& m) { m.reg_ix = 0x1234; },
         [](const Machine& m) { EXPECT_EQ(m.reg_ix, 0x3434); }},
        {"LD IXl,IXh",
         {0xDD, 0x6C},
         [](Machine& m) { m.reg_ix = 0x1234; },
         [](const Machine& m) { EXPECT_EQ(m.reg_ix, 0x1212); }},
        {"LD (FFFFh),IX",
         {0xDD, 0x22, 0xFF, 0xFF},
         [](Machine& m) { m.reg_ix = 0x1234; },
         [](const Machine& m) {
             // IX's low byte goes to FFFFh and its high byte wraps to 0000h. The recorded address
             // is the low byte's.
             EXPECT_EQ(m.memory[0xFFFF], 0x34);
             EXPECT_EQ(m.memory[0x0000], 0x12);
             EXPECT_EQ(m.last_write_address, 0xFFFF);
         }},
        {"EX (SP),IX at FFFFh",
         {0xDD, 0xE3},
         [](Machine& m) {
             m.reg_sp = 0xFFFF;
             m.reg_ix = 0x1234;
             m.memory[0x0000] = 0xAB;
         },
         [](const Machine& m) {
             // With SP at FFFFh, the high half of the exchange is at 0000h: IX's high byte 12h
             // goes there, and ABh comes back.
             EXPECT_EQ(m.memory[0x0000], 0x12);
             EXPECT_EQ(m.reg_ix >> 8, 0xAB);
         }},
        {"LD (IX+d),n shows its old bytes",
         {0xDD, 0x36, 0x02, 0x55},
         [](Machine& m) { m.reg_ix = 0x1001; },
         [](const Machine& m) {
             // IX + 2 = 1003h is the instruction's own immediate byte, so 55h is written over
             // itself.
             EXPECT_EQ(m.memory[0x1003], 0x55);
             EXPECT_EQ(text(m), "LD (IX+02H),55H");
         }},
    });
}

TEST(IndexBitGroup, CopiesGatingAndAddresses)
{
    run_cases({
        {"RLC (IX+05H)",
         {0xDD, 0xCB, 0x05, 0x06},
         [](Machine& m) {
             m.reg_ix = 0x1000;
             m.memory[0x1005] = 0x81;
         },
         [](const Machine& m) {
             // 81h rotates to 03h, with C from bit 7 and P/V for even parity. The step takes 23
             // T-states and four bytes.
             EXPECT_EQ(m.memory[0x1005], 0x03);
             EXPECT_EQ(documented_flags(m), pv | c);
             EXPECT_EQ(m.tstates, 23);
             EXPECT_EQ(m.reg_pc, 0x3004);
             EXPECT_EQ(m.last_write_address, 0x1005);
         },
         1,
         0x3000},
        {"RLC (IX+05H),B",
         {0xDD, 0xCB, 0x05, 0x00},
         [](Machine& m) {
             m.reg_ix = 0x1000;
             m.memory[0x1005] = 0x81;
         },
         [](const Machine& m) {
             // With register field B in the last byte, the result is also copied into B.
             EXPECT_EQ(m.reg_b, 0x03);
             EXPECT_EQ(text(m), "RLC (IX+05H),B");
         },
         1,
         0x3000},
        {"RLC (IX+05H),B refused",
         {0xDD, 0xCB, 0x05, 0x00},
         [](Machine& m) {
             m.opt_unofficial = 0;
             m.reg_ix = 0x1000;
             m.memory[0x1005] = 0x81;
             m.f = 0;
         },
         [](const Machine& m) {
             // Refused, the memory byte, B and the flags stay as they were, and only the DD byte
             // is consumed.
             EXPECT_EQ(m.memory[0x1005], 0x81);
             EXPECT_EQ(m.reg_b, 0);
             EXPECT_EQ(documented_flags(m), 0);
             EXPECT_EQ(m.last_write_address, 0x1005);   // set before the gate
             EXPECT_EQ(text(m), "UNRECOGNIZED");
             EXPECT_EQ(m.reg_pc, 0x3001);
         },
         1,
         0x3000},
        // A BIT only tests: the watch window must not see its byte as written.
        {"BIT 0 runs whatever the setting and writes nothing",
         {0xDD, 0xCB, 0x05, 0x46},
         [](Machine& m) {
             m.opt_unofficial = 0;
             m.reg_ix = 0x1000;
             m.last_write_address = 7;
         },
         [](const Machine& m) {
             // BIT runs even with opt_unofficial cleared and takes 20 T-states.
             EXPECT_EQ(m.tstates, 20);
             EXPECT_EQ(m.last_write_address, 7);
             EXPECT_EQ(text(m), "BIT 0,(IX+05H)");
         },
         1,
         0x3000},
        {"BIT 7,(IY+10H) writes nothing",
         {0xFD, 0xCB, 0x10, 0x7E},
         [](Machine& m) {
             m.reg_iy = 0x2000;
             m.memory[0x2010] = 0x80;
             m.last_write_address = 7;
         },
         [](const Machine& m) {
             // Only the sentinel 7 remains, so BIT recorded no address, and the tested byte keeps
             // 80h.
             EXPECT_EQ(m.last_write_address, 7);
             EXPECT_EQ(m.memory[0x2010], 0x80);
             EXPECT_EQ(text(m), "BIT 7,(IY+10H)");
         },
         1,
         0x3000},
        {"BIT duplicate leaves B alone",
         {0xDD, 0xCB, 0x05, 0x40},
         [](Machine& m) {
             m.reg_ix = 0x1000;
             m.reg_b = 0x77;
         },
         [](const Machine& m) {
             // DD CB d 40 carries register field B but runs as BIT 0, so B keeps 77h.
             EXPECT_EQ(m.reg_b, 0x77);
             EXPECT_EQ(text(m), "BIT 0,(IX+05H)");
         },
         1,
         0x3000},
        {"BIT 5 sets Y from the bit, not the address",
         {0xFD, 0xCB, 0x7F, 0x6E},
         [](Machine& m) {
             // IY + 7Fh = 28A7h. The address's high byte 28h has bits 3 and 5 set, yet only Y
             // appears, taken from bit 5 of 20h, together with H and without Z.
             m.reg_iy = 0x2828;
             m.memory[0x28A7] = 0x20;
         },
         [](const Machine& m) { EXPECT_EQ(m.f, h | y); },
         1,
         0x3000},
        {"negative displacement text",
         {0xDD, 0xCB, 0xFF, 0x46},
         [](Machine&) {},
         [](const Machine& m) { EXPECT_EQ(text(m), "BIT 0,(IX-01H)"); },
         1,
         0x3000},
        {"IX = FFFFh, d = 01h",
         {0xDD, 0xCB, 0x01, 0xC6},
         [](Machine& m) { m.reg_ix = 0xFFFF; },
         [](const Machine& m) {
             // FFFFh + 1 wraps to 0000h, where SET 0 writes 01h.
             EXPECT_EQ(m.memory[0x0000], 0x01);
             EXPECT_EQ(m.last_write_address, 0x0000);
         },
         1,
         0x3000},
        {"SET 7,(IY-80H),A on IY",
         {0xFD, 0xCB, 0x80, 0xFF},
         [](Machine& m) {
             // 80h is -128, so IY - 80h = 2000h. Register field A receives the result 80h as well,
             // and IX is preset to show it is untouched.
             m.reg_iy = 0x2080;
             m.reg_ix = 0x5555;
         },
         [](const Machine& m) {
             EXPECT_EQ(m.memory[0x2000], 0x80);
             EXPECT_EQ(m.reg_a, 0x80);
             EXPECT_EQ(m.reg_ix, 0x5555);
             EXPECT_EQ(text(m), "SET 7,(IY-80H),A");
         },
         1,
         0x3000},
    });
}

// Flags this system sets by its own rules where the chip differs: SCF and CCF take
// X and Y from A alone; NEG, the transfers and the compares keep them; BIT takes
// them from the tested bit; block input and output take S, Z, X and Y from the new
// B, N from a byte, and keep H, P/V and C.
TEST(OwnFlagRules, UndocumentedFlagsAndBlockInputOutput)
{
    // Each row gives A, B, the byte at HL, the port byte and F before, then the full F after, X
    // and Y included.
    struct Case {
        const char* name;
        std::vector<int> program;
        int a, b, at_hl, port, f_before, f_after;
    };
    const Case cases[] = {
        {"SCF, X and Y from A", {0x37}, 0x28, 0, 0, 0, 0, x | y | c},
        {"SCF ignores the old X and Y", {0x37}, 0x00, 0, 0, 0, x | y, c},
        {"CCF", {0x3F}, 0x08, 0, 0, 0, y | c, x | h},
        {"NEG keeps X and Y", {0xED, 0x44}, 0x28, 0, 0, 0, y, s | y | h | n | c},
        {"LDI keeps X and Y", {0xED, 0xA0}, 0x00, 0, 0x28, 0, 0, pv},
        {"LDD keeps them set",
         {0xED, 0xA8},
         0x00,
         0,
         0x00,
         0,
         x | y | s | z | h | n | c,
         x | y | s | z | pv | c},
        {"CPI keeps X and Y", {0xED, 0xA1}, 0x00, 0, 0x00, 0, x, x | z | pv | n},
        {"CPD", {0xED, 0xA9}, 0x2A, 0, 0x01, 0, y | c, y | pv | n | c},
        {"BIT 3,(HL) from the bit alone", {0xCB, 0x5E}, 0, 0, 0x08, 0, c, x | h | c},
        {"BIT 5,B from the bit alone", {0xCB, 0x68}, 0, 0xFF, 0, 0, 0, y | h},
        {"INI", {0xED, 0xA2}, 0, 0x29, 0, 0x80, h | pv | c, y | x | h | pv | n | c},
        {"IND", {0xED, 0xAA}, 0, 0x81, 0, 0x00, 0, s},
        {"INIR, last iteration", {0xED, 0xB2}, 0, 0x01, 0, 0x7F, s | n, z},
        {"OUTI, N from the next byte", {0xED, 0xA3}, 0, 0x01, 0x80, 0, h | c, z | h | c},
        {"OUTD, N from the byte before", {0xED, 0xAB}, 0, 0x09, 0x00, 0, pv, x | pv | n},
        {"OTDR, repeating", {0xED, 0xBB}, 0, 0xA1, 0x00, 0, c, s | y | n | c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto m = std::make_unique<Machine>();
        // The program is copied to 1000h with no wrap, and SP is not set because none of these
        // opcodes uses the stack.
        std::copy(k.program.begin(), k.program.end(), m->memory.begin() + 0x1000);
        m->reg_pc = 0x1000;
        m->reg_a = static_cast<std::uint8_t>(k.a);
        // B comes from the row, and C is 10h, the port every input or output row uses.
        m->set_bc(k.b << 8 | 0x10);
        m->set_hl(0x2000);
        m->set_de(0x3000);
        // 80h just below HL and 00h just above it supply OUTD's and OUTI's N. In the OUTI row, the
        // byte sent is 80h, yet N ends clear.
        m->memory[0x1FFF] = 0x80;
        m->memory[0x2000] = static_cast<std::uint8_t>(k.at_hl);
        m->memory[0x2001] = 0x00;
        m->io_ports[0x10] = static_cast<std::uint8_t>(k.port);
        // In the CPD row, 2Ah - 01h = 29h has bits 3 and 5 set, yet only the earlier Y survives.
        // BC goes from 0010h to 000Fh, which sets P/V.
        m->f = static_cast<std::uint8_t>(k.f_before);
        execute_instruction(*m);
        // For INI, B goes from 29h to 28h, giving Y and X from its bits 5 and 3. N comes from bit
        // 7 of the port byte 80h, and H, P/V and C are kept.
        EXPECT_EQ(m->f, k.f_after);
    }
}

// The address of the last data byte written through a memory operand: the low byte
// of a 16-bit store; never a push; always the operand of DD CB and FD CB.
TEST(LastWriteAddress, DataWritesOfEveryGroup)
{
    // -1 marks a case that must leave the preset 0xBEEF in place.
    constexpr int unchanged = -1;
    struct Case {
        const char* name;
        std::vector<int> program;
        int address;
    };
    const Case cases[] = {
        {"LD (HL),B", {0x70}, 0x2000},
        {"LD (HL),n", {0x36, 0x12}, 0x2000},
        {"LD (BC),A", {0x02}, 0x2110},
        {"LD (DE),A", {0x12}, 0x2200},
        {"LD (nn),HL", {0x22, 0x00, 0x40}, 0x4000},
        {"EX (SP),HL", {0xE3}, 0x8000},
        {"INC (HL)", {0x34}, 0x2000},
        {"DEC (HL)", {0x35}, 0x2000},
        {"LD A,(HL)", {0x7E}, unchanged},
        {"PUSH BC", {0xC5}, unchanged},
        {"CALL", {0xCD, 0x00, 0x50}, unchanged},
        {"RST 38H", {0xFF}, unchanged},
        {"SRL (HL)", {0xCB, 0x3E}, 0x2000},
        {"RES 0,(HL)", {0xCB, 0x86}, 0x2000},
        {"BIT 0,(HL)", {0xCB, 0x46}, unchanged},
        {"RLD", {0xED, 0x6F}, 0x2000},
        {"RRD", {0xED, 0x67}, 0x2000},
        {"LD (nn),DE", {0xED, 0x53, 0x00, 0x40}, 0x4000},
        {"LDD", {0xED, 0xA8}, 0x2200},
        {"INI", {0xED, 0xA2}, 0x2000},
        {"INDR", {0xED, 0xBA}, 0x2000},
        {"OUTI", {0xED, 0xA3}, unchanged},
        {"CPIR", {0xED, 0xB1}, unchanged},
        {"IN B,(C)", {0xED, 0x40}, unchanged},
        {"LD (IX+d),B", {0xDD, 0x70, 0x05}, 0x3005},
        {"LD (IY+d),n", {0xFD, 0x36, 0xFE, 0x12}, 0x30FE},
        {"LD (nn),IY", {0xFD, 0x22, 0x00, 0x40}, 0x4000},
        {"EX (SP),IX", {0xDD, 0xE3}, 0x8000},
        {"INC (IX+d)", {0xDD, 0x34, 0x05}, 0x3005},
        {"DEC (IY+d)", {0xFD, 0x35, 0x80}, 0x3080},
        {"LD B,(IX+d)", {0xDD, 0x46, 0x05}, unchanged},
        {"PUSH IX", {0xDD, 0xE5}, unchanged},
        {"BIT 0,(IY+d)", {0xFD, 0xCB, 0x05, 0x46}, unchanged},   // tests, writes nothing
        {"BIT 7,(IX+d)", {0xDD, 0xCB, 0x05, 0x7E}, unchanged},
        {"RES 1,(IX+d),C", {0xDD, 0xCB, 0x05, 0x89}, 0x3005},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto m = std::make_unique<Machine>();
        std::copy(k.program.begin(), k.program.end(), m->memory.begin() + 0x1000);
        m->reg_pc = 0x1000;
        m->reg_sp = 0x8000;
        // Each pointer register holds a distinct address, so the recorded one shows which was
        // used. LD (BC),A gives 2110h, LDD writes through DE at 2200h, and IY + FEh is 3100h - 2 =
        // 30FEh.
        m->set_hl(0x2000);
        m->set_bc(0x2110);
        m->set_de(0x2200);
        m->reg_ix = 0x3000;
        m->reg_iy = 0x3100;
        // Preset so that an instruction recording nothing leaves 0xBEEF behind.
        m->last_write_address = 0xBEEF;
        execute_instruction(*m);
        EXPECT_EQ(m->last_write_address, k.address == unchanged ? 0xBEEF : k.address);
    }
}
