#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/interrupts.h"
#include "core/step_hooks.h"
#include "core_test_util.h"
#include "disasm/step_text.h"

using namespace core;
using namespace core_test;

namespace {

// Serves latched requests after the instruction, as the run control does, and
// may try to start another step from inside a hook.
class ServingHooks : public StepHooks {
public:
    bool nested_step = false;
    bool request_on_read = false;   // an NMI or INT asked for while the IN runs
    std::vector<bool> active_seen;

    void before_instruction(Machine& m) override { active_seen.push_back(m.step_active()); }
    void after_instruction(Machine& m) override
    {
        active_seen.push_back(m.step_active());
        if (nested_step) execute_instruction(m);
        if (m.nmi_pending) accept_nmi(m);
        if (m.int_pending) accept_int(m, 0);
    }
    std::uint8_t port_read(Machine& m, std::uint8_t) override
    {
        active_seen.push_back(m.step_active());
        if (nested_step) execute_instruction(m);
        if (request_on_read) {   // latched, as the run control does inside a step
            (m.int_mode == 1 ? m.int_pending : m.nmi_pending) = true;
            m.obligations |= obligation::after_step;
        }
        return 0;
    }
    void port_write(Machine&, std::uint8_t, std::uint8_t) override {}
};

struct Served {
    std::unique_ptr<Machine> m;
    ServingHooks hooks;
    explicit Served(std::initializer_list<int> program) : m(machine_with(program))
    {
        m->hooks = &hooks;
        m->obligations = obligation::before_step | obligation::after_step | obligation::ports;
        m->int_mode = 1;
    }
};

}   // namespace

TEST(Interrupts, PendingEiTakesEffectBeforeTheAcceptance)
{
    struct Case {
        bool nmi;
        std::uint16_t routine;
        bool iff1, iff2;
    };
    const Case cases[] = {{true, 0x0066, false, true}, {false, 0x0038, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nmi ? "NMI" : "INT");
        Served s({0xFB});   // EI, the request latched during it
        (k.nmi ? s.m->nmi_pending : s.m->int_pending) = true;
        s.m->memory[k.routine] = 0x00;   // NOP in the routine
        execute_instruction(*s.m);
        EXPECT_EQ(s.m->reg_pc, k.routine);
        EXPECT_FALSE(s.m->ei_pending);
        execute_instruction(*s.m);   // the routine's first instruction
        EXPECT_EQ(s.m->iff1, k.iff1);
        EXPECT_EQ(s.m->iff2, k.iff2);
        EXPECT_FALSE(s.m->int_button_enabled);
        EXPECT_EQ(s.m->memory[0x7FFE], 0x01);   // returns behind the EI
        EXPECT_EQ(s.m->memory[0x7FFF], 0x10);
    }
}

TEST(Interrupts, LatchedNmiThenIntInOneStep)
{
    Served s({0xF3});   // DI does not cancel an INT latched while it was allowed
    s.m->iff1 = s.m->iff2 = true;
    s.m->nmi_pending = s.m->int_pending = true;
    s.m->reg_r = 0x7F;
    execute_instruction(*s.m);
    EXPECT_EQ(s.m->reg_pc, 0x0038);
    EXPECT_EQ(s.m->reg_sp, 0x7FFC);
    EXPECT_EQ(s.m->memory[0x7FFC], 0x66);   // the INT returns into the NMI routine
    EXPECT_EQ(s.m->instruction_count, 3);
    EXPECT_EQ(s.m->clock_cycles, 4 + 11 + 13);
    EXPECT_EQ(s.m->reg_r, 0x02);   // three fetches, bit 7 kept, low bits wrap
    EXPECT_EQ(disasm::last_instruction(*s.m), "INT");
    EXPECT_EQ(disasm::next_instruction(*s.m), "NOP");
}

TEST(Interrupts, AcceptanceWhileHaltedReturnsBehindTheHalt)
{
    auto m = machine_with({0x76});
    execute_instruction(*m);
    accept_nmi(*m);
    EXPECT_FALSE(m->halted);
    EXPECT_EQ(m->memory[0x7FFE], 0x01);
    EXPECT_EQ(m->memory[0x7FFF], 0x10);
}

TEST(Interrupts, ModeTwoReadsTheVectorTable)
{
    auto m = machine_with({});
    m->int_mode = 2;
    m->reg_i = 0x40;
    m->memory[0x4010] = 0x34;
    m->memory[0x4011] = 0x12;
    accept_int(*m, 0x10);
    EXPECT_EQ(m->reg_pc, 0x1234);
    EXPECT_EQ(m->clock_cycles, 19);
    m->int_mode = 0;
    accept_int(*m, 8);
    EXPECT_EQ(m->reg_pc, 0x0038);
}

TEST(Interrupts, ResetDropsWhatWasPendingBeforeIt)
{
    Served s({0xFB});
    execute_instruction(*s.m);
    ASSERT_TRUE(s.m->ei_pending);
    s.m->nmi_pending = s.m->int_pending = true;   // latched after the EI's step
    reset_cpu(*s.m, 0x1000);
    execute_instruction(*s.m);   // EI again: still disabled, and no request served
    EXPECT_EQ(s.m->reg_pc, 0x1001);
    EXPECT_FALSE(s.m->iff1);
    EXPECT_FALSE(s.m->int_button_enabled);
    EXPECT_EQ(s.m->instruction_count, 1);
    EXPECT_EQ(s.m->reg_a, 0xFF);
}

TEST(Interrupts, RequestDuringAnInstructionIsServedAfterIt)
{
    struct Case {
        int mode;
        std::uint16_t routine;
    };
    for (const Case k : {Case{0, 0x0066}, Case{1, 0x0038}}) {   // NMI, INT in mode 1
        SCOPED_TRACE(k.routine);
        Served s({0xDB, 0x10, 0x00});           // IN A,(10H); NOP
        s.m->obligations = obligation::ports;   // nothing after the step until the request
        s.m->int_mode = static_cast<std::uint8_t>(k.mode);
        s.hooks.request_on_read = true;
        execute_instruction(*s.m);
        EXPECT_EQ(s.m->reg_pc, k.routine);
        EXPECT_EQ(s.m->memory[0x7FFE], 0x02);   // returns behind the whole IN
        EXPECT_EQ(s.m->memory[0x7FFF], 0x10);
        EXPECT_EQ(s.m->instruction_count, 2);
    }
}

TEST(Interrupts, NoStepStartsInsideAnother)
{
    Served s({0xDB, 0x10, 0x00, 0x00});   // IN A,(10H); NOP
    s.hooks.nested_step = true;
    execute_instruction(*s.m);
    EXPECT_EQ(s.m->instruction_count, 1);
    EXPECT_EQ(s.m->reg_pc, 0x1002);
    EXPECT_FALSE(s.m->step_active());
    EXPECT_EQ(s.hooks.active_seen, (std::vector<bool>{true, true, true}));
    execute_instruction(*s.m);   // the next step runs as usual
    EXPECT_EQ(s.m->instruction_count, 2);
}
