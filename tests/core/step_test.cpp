/*
 * Runs single steps of execute_instruction on small machines from machine_with, which puts the
 * given bytes at 1000h unless an address is passed. Each test checks what the steps leave behind:
 * registers and flags, wrapped addresses, interrupt flip-flops, counters, and the disasm text of
 * the last and next instruction. Machine options are set before the first step, and they change
 * how that step decodes or sets flags. The last test installs RecordingHooks through hooks and
 * obligations, to see which hook calls a step makes and in what order.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/step_hooks.h"
#include "core_test_util.h"
#include "disasm/step_text.h"

using namespace core;
using namespace core_test;

TEST(Step, PushAfPacksTheFlagsAndPopAfUnpacksThem)
{
    // After PUSH AF and POP BC, B holds A and C holds F, so S, Z, H and C together read back as
    // D1h in 12D1h.
    auto m = machine_with({0xF5, 0xC1, 0xC5, 0xF1});   // PUSH AF; POP BC; PUSH BC; POP AF
    m->reg_a = 0x12;
    m->f = flag::s | flag::z | flag::h | flag::c;
    execute_instruction(*m);
    execute_instruction(*m);
    EXPECT_EQ(m->bc(), 0x12D1);
    // A and F are cleared so that the second pair of steps has to restore both from the stack.
    m->f = 0;
    m->reg_a = 0;
    execute_instruction(*m);
    execute_instruction(*m);
    EXPECT_EQ(m->reg_a, 0x12);
    EXPECT_EQ(m->f, flag::s | flag::z | flag::h | flag::c);
}

TEST(Step, XAndYHoldOneConstantWhileUnofficialIsOff)
{
    struct Case {
        int unofficial;
        bool ff_defaults;
        std::uint8_t xy_after;
    };
    constexpr std::uint8_t xy = flag::x | flag::y;
    // With unofficial off, X and Y become the constant that ff_defaults picks, set or clear,
    // whatever was popped. With unofficial on, they come from the popped 00h and end clear.
    constexpr Case cases[] = {{0, true, xy}, {0, false, 0}, {1, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.unofficial << " " << k.ff_defaults);
        auto m = machine_with({0xF1});   // POP AF of 0000h clears every flag
        m->memory[0x8000] = 0x00;
        m->opt_unofficial = k.unofficial;
        m->opt_ff_defaults = k.ff_defaults;
        m->alt_f = static_cast<std::uint8_t>(xy ^ k.xy_after);
        execute_instruction(*m);
        EXPECT_EQ(m->f & xy, k.xy_after);
        // With unofficial off, the constant is written into alt_f as well. With it on, alt_f keeps
        // its starting bits.
        EXPECT_EQ(m->alt_f & xy, k.unofficial != 0 ? xy ^ k.xy_after : k.xy_after);
    }
}

TEST(Step, SixteenBitAccessesWrapAtTheTopOfMemory)
{
    // HL's low byte goes to FFFFh and the high byte wraps to 0000h. last_write_address names the
    // first byte.
    auto m = machine_with({0x22, 0xFF, 0xFF, 0x2A, 0xFF, 0xFF});   // LD (FFFFh),HL; LD HL,(FFFFh)
    m->set_hl(0x1234);
    execute_instruction(*m);
    EXPECT_EQ(m->memory[0xFFFF], 0x34);
    EXPECT_EQ(m->memory[0x0000], 0x12);
    EXPECT_EQ(m->last_write_address, 0xFFFF);
    m->set_hl(0);
    execute_instruction(*m);
    EXPECT_EQ(m->hl(), 0x1234);
}

TEST(Step, NextInstructionIsDecodedFromTheWrappedBytesAfterTheStep)
{
    // LD (0000h),A writes the high byte of the JP at FFFEh that follows it.
    auto m = machine_with({0x32, 0x00, 0x00}, 0xFFFB);
    m->memory[0xFFFE] = 0xC3;
    m->memory[0xFFFF] = 0x00;
    m->memory[0x0000] = 0x99;
    // The 3-byte store at FFFBh leaves PC at FFFEh. Storing C0h at 0000h makes the JP's operand
    // read FFFFh=00h then 0000h=C0h, giving 0C000H instead of 9900h.
    m->reg_a = 0xC0;
    execute_instruction(*m);
    EXPECT_EQ(m->reg_pc, 0xFFFE);
    EXPECT_EQ(disasm::next_instruction(*m), "JP 0C000H");
    EXPECT_EQ(disasm::last_instruction(*m), "LD (0000H),A");
}

TEST(Step, LastWriteAddressFollowsDataWritesNotPushes)
{
    // The stores of PUSH BC leave last_write_address at the 1234h of the earlier data store.
    auto m = machine_with({0x22, 0x34, 0x12, 0xC5});   // LD (1234h),HL; PUSH BC
    execute_instruction(*m);
    EXPECT_EQ(m->last_write_address, 0x1234);
    execute_instruction(*m);
    EXPECT_EQ(m->last_write_address, 0x1234);
}

TEST(Step, EiTakesEffectAtTheStartOfTheNextStep)
{
    auto m = machine_with({0xFB, 0x00, 0xFB, 0xF3});   // EI; NOP; EI; DI
    execute_instruction(*m);
    EXPECT_FALSE(m->iff1);
    EXPECT_FALSE(m->int_button_enabled);
    execute_instruction(*m);
    EXPECT_TRUE(m->iff1);
    EXPECT_TRUE(m->iff2);
    EXPECT_TRUE(m->int_button_enabled);
    // DI in the step after EI clears both flip-flops and the button, so a pending EI does not
    // survive it.
    execute_instruction(*m);
    execute_instruction(*m);
    EXPECT_FALSE(m->iff1);
    EXPECT_FALSE(m->iff2);
    EXPECT_FALSE(m->int_button_enabled);
}

TEST(Step, PrefixWithoutInstructionIsAStepOfItsOwn)
{
    struct Case {
        int b0, b1, unofficial;
        const char* text;
        int tstates, length, r_after;
    };
    // A lone prefix that the step cannot complete takes 4 T-states, advances PC by one and adds 1
    // to R. Each case starts R at 80h and expects bit 7 to stay, so 80h becomes 81h, or 82h for
    // the two-byte forms.
    constexpr Case cases[] = {
        {0xDD, 0x00, 1, "DD NOP", 4, 1, 0x81},
        {0xDD, 0x00, 0, "UNRECOGNIZED", 4, 1, 0x81},
        {0xFD, 0x00, 1, "FD NOP", 4, 1, 0x81},
        {0xED, 0x00, 1, "ED NOP NOP", 8, 2, 0x82},
        {0xED, 0x00, 0, "UNRECOGNIZED", 4, 1, 0x81},
        {0xCB, 0x30, 0, "UNRECOGNIZED", 4, 1, 0x81},   // SLL B while unofficial is off
        {0xDD, 0x44, 0, "UNRECOGNIZED", 4, 1, 0x81},
        {0xDD, 0x44, 2, "LD B,IXh", 8, 2, 0x82},   // any value but 0 acts as 1
        {0xED, 0x77, 1, "ED NOP NOP", 8, 2, 0x82},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.b0 << " " << k.b1 << " " << k.unofficial);
        auto m = machine_with({k.b0, k.b1, 0x00});
        m->opt_unofficial = k.unofficial;
        m->reg_r = 0x80;
        execute_instruction(*m);
        EXPECT_EQ(disasm::last_instruction(*m), k.text);
        EXPECT_EQ(m->tstates, k.tstates);
        EXPECT_EQ(m->reg_pc, 0x1000 + k.length);
        EXPECT_EQ(m->reg_r, k.r_after);
    }
}

TEST(Step, RelativeJumpBackwardsWrapsBelowZero)
{
    // JR F9h at 0001h ends at 0003h, and 3 - 7 = -4 wraps to FFFCh.
    auto m = machine_with({0x18, 0xF9}, 0x0001);
    execute_instruction(*m);
    EXPECT_EQ(m->reg_pc, 0xFFFC);
}

TEST(Step, HaltRepeatsAndCountsEveryStep)
{
    for (bool halt_stops : {false, true}) {
        auto m = machine_with({0x76});
        m->opt_halt_stops = halt_stops;
        // Each HALT step keeps PC at 1000h and still counts one instruction and 4 T-states, giving
        // 12 after three steps.
        for (int i = 0; i < 3; ++i) execute_instruction(*m);
        EXPECT_EQ(m->reg_pc, 0x1000);
        EXPECT_EQ(m->instruction_count, 3);
        EXPECT_EQ(m->clock_cycles, 12);
        EXPECT_TRUE(m->halted);
        EXPECT_EQ(m->stop_request, halt_stops);
        EXPECT_EQ(disasm::last_instruction(*m), "HALT");
    }
}

TEST(Step, CountersRunPastThirtyTwoBits)
{
    // The counters are 64-bit: INT_MAX - 5 plus the 23 T-states of EX (SP),IX is INT_MAX + 18,
    // with no wrap to negative.
    auto m = machine_with({0xDD, 0xE3});   // EX (SP),IX: 23 T-states
    m->instruction_count = INT_MAX;
    m->clock_cycles = INT_MAX - 5;
    execute_instruction(*m);
    EXPECT_EQ(m->instruction_count, std::int64_t{INT_MAX} + 1);
    EXPECT_EQ(m->clock_cycles, std::int64_t{INT_MAX} + 18);
}

namespace {

// Records the calls the step makes, with what the port calls can see.
class RecordingHooks : public StepHooks {
public:
    // Entries are appended in call order, so the test can compare the whole sequence.
    std::vector<std::string> calls;
    void before_instruction(Machine&) override { calls.push_back("before"); }
    void after_instruction(Machine& m) override
    {
        // By the time this hook runs, PC has moved on, so next_instruction names the instruction
        // the following step will run.
        calls.push_back("after " + disasm::next_instruction(m));
    }
    std::uint8_t port_read(Machine& m, std::uint8_t port) override
    {
        // When the read hook runs, PC still holds the IN's own address (4096) and last_instruction
        // already names the IN.
        calls.push_back("read " + std::to_string(port) + " at " + std::to_string(m.reg_pc) + " "
                        + disasm::last_instruction(m));
        return 0x42;
    }
    void port_write(Machine& m, std::uint8_t port, std::uint8_t value) override
    {
        calls.push_back("write " + std::to_string(port) + "=" + std::to_string(value) + " "
                        + disasm::last_instruction(m));
    }
};

}   // namespace

TEST(Step, HooksAreCalledOnlyForTheirObligations)
{
    struct Case {
        std::uint32_t obligations;
        std::vector<std::string> calls;
        int a_after;
    };
    // With no obligations, IN reads io_ports[FEh] and OUT stores into io_ports[10h]. With ports,
    // the hooks supply 42h and receive it back as 66, and io_ports[10h] stays 0.
    const Case cases[] = {
        {0, {}, 0x00},   // io_ports[FEh] holds 00h
        {obligation::ports, {"read 254 at 4096 IN A,(0FEH)", "write 16=66 OUT (10H),A"}, 0x42},
        {obligation::before_step | obligation::after_step,
         {"before", "after OUT (10H),A", "before", "after NOP"},
         0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.obligations);
        // The trailing NOP gives the second step's after hook a next instruction to name.
        auto m = machine_with({0xDB, 0xFE, 0xD3, 0x10, 0x00});   // IN A,(0FEH); OUT (10H),A
        RecordingHooks hooks;
        m->hooks = &hooks;
        m->obligations = k.obligations;
        execute_instruction(*m);
        EXPECT_EQ(m->reg_a, k.a_after);
        execute_instruction(*m);
        EXPECT_EQ(hooks.calls, k.calls);
        EXPECT_EQ(m->io_ports[0x10], k.obligations & obligation::ports ? 0 : k.a_after);
    }
}
