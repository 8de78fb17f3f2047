#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/execute.h"
#include "core_test_util.h"
#include "tests/support/random_program.h"

using core::Machine;
using core_test::fill_random_program;
using core_test::first_difference;
using core_test::vary_settings;

namespace {

// The single steps the run loop makes when a batch cannot start.
std::int64_t batch_or_step(Machine& m, const core::BatchLimits& limits)
{
    const std::int64_t ran = core::run_batch(m, limits);
    if (ran > 0) return ran;
    core::execute_instruction(m);
    return 1;
}

}   // namespace

TEST(Batch, LeavesTheMachineAsTheSameNumberOfSingleStepsOnRandomPrograms)
{
    std::mt19937 rng(22);
    std::uniform_int_distribution<int> size(1, 200), coin(0, 1), tstates(1, 1000);
    for (int program = 0; program < 400; ++program) {
        auto batched = std::make_unique<Machine>();
        fill_random_program(*batched, rng);
        vary_settings(*batched, program, rng);
        auto stepped = std::make_unique<Machine>(*batched);
        for (int batch = 0; batch < 40; ++batch) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", batch " << batch);
            const core::BatchLimits limits{size(rng), coin(rng) != 0 ? tstates(rng) : INT64_MAX};
            const std::int64_t ran = batch_or_step(*batched, limits);
            ASSERT_LE(ran, limits.instructions);
            for (std::int64_t i = 0; i < ran; ++i) core::execute_instruction(*stepped);
            ASSERT_EQ(first_difference(*batched, *stepped), "");
            if (batched->stop_request && coin(rng) != 0)   // as a new start would
                batched->stop_request = stepped->stop_request = false;
        }
    }
}

TEST(Batch, EndsAtLimitsAndStopConditions)
{
    struct Case {
        const char* what;
        std::vector<int> program;
        bool halt_stops;
        core::BatchLimits limits;
        std::int64_t ran;
    };
    const Case cases[] = {
        {"instruction limit", {0x00, 0x00, 0x00, 0x00}, false, {3}, 3},
        {"T-state limit: the step reaching it ends", {0x00, 0x00, 0x00, 0x00}, false, {9, 10}, 3},
        {"after the EI, which leaves a bit set", {0x00, 0xFB, 0x00, 0x00}, false, {9}, 2},
        {"at a HALT that stops the run", {0x00, 0x00, 0x76}, true, {9}, 3},
        {"a HALT that does not stop runs on", {0x00, 0x76}, false, {9}, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto m = core_test::machine_with({});
        std::copy(k.program.begin(), k.program.end(), m->memory.begin() + m->reg_pc);
        m->opt_halt_stops = k.halt_stops;
        EXPECT_EQ(core::run_batch(*m, k.limits), k.ran);
        EXPECT_EQ(m->instruction_count, k.ran);
    }
}

// A stop requested before the batch (a HALT that stopped the run, not yet seen by
// the run loop) ends it after one step, whatever the batch tests at each step.
TEST(Batch, EndsAfterOneStepWhenAStopWasRequestedBefore)
{
    const auto marks = std::make_unique<core::AddressMarks>();
    marks->fill(0);
    struct Case {
        const char* what;
        bool ports;
        bool tables;
    };
    const Case cases[] = {{"plain", false, false},
                          {"port hooks", true, false},
                          {"tables", false, true},
                          {"both", true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto m = core_test::machine_with({0x00, 0x00, 0x00, 0x00});
        m->stop_request = true;
        if (k.ports) m->obligations |= core::obligation::ports;
        core::BatchLimits limits{9};
        if (k.tables) limits.stop_at_pc[0] = marks->data();
        EXPECT_EQ(core::run_batch(*m, limits), 1);
    }
}

TEST(Batch, LeavesEverythingToTheStepWhileAnObligationIsSet)
{
    auto m = core_test::machine_with({0xFB, 0x00});   // EI, NOP
    core::execute_instruction(*m);
    const auto before = std::make_unique<Machine>(*m);
    EXPECT_EQ(core::run_batch(*m, {10}), 0);
    EXPECT_EQ(first_difference(*m, *before), "");
    core::execute_instruction(*m);   // the step that applies the EI clears the bit
    EXPECT_TRUE(m->iff1);
    EXPECT_EQ(core::run_batch(*m, {10}), 10);
}

// With address tables the batch ends after the first step that lands on a marked
// PC, every earlier step passing none, and notes in order each write address set
// to a marked one, ending when the list is full.
TEST(Batch, EndsAtAMarkedPcAndNotesMarkedWritesOnRandomPrograms)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> size(1, 300), coin(0, 1), near(0, 0x1FF), marks(0, 16),
        room(1, 12);
    std::int64_t ended_by_pc = 0, ended_full = 0, noted = 0;
    for (int program = 0; program < 300; ++program) {
        auto batched = std::make_unique<Machine>();
        fill_random_program(*batched, rng);
        vary_settings(*batched, program, rng);
        auto stepped = std::make_unique<Machine>(*batched);
        auto pc = std::make_unique<core::AddressMarks>();
        auto pc_too = std::make_unique<core::AddressMarks>();
        auto writes = std::make_unique<core::AddressMarks>();
        for (auto* table : {pc.get(), pc_too.get(), writes.get()}) {
            table->fill(0);
            for (int n = marks(rng); n > 0; --n) (*table)[static_cast<std::size_t>(near(rng))] = 1;
        }
        for (int n = 4 * marks(rng); n > 0; --n)   // most writes land in the code
            (*writes)[static_cast<std::size_t>(near(rng) & 0xFF)] = 1;
        std::vector<std::uint16_t> list(12);
        for (int batch = 0; batch < 30; ++batch) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", batch " << batch);
            core::NotedWrites notes{list.data(), room(rng), 99};
            const core::BatchLimits limits{size(rng),
                                           INT64_MAX,
                                           {pc->data(), coin(rng) != 0 ? pc_too->data() : nullptr},
                                           writes->data(),
                                           &notes};
            std::int64_t ran = core::run_batch(*batched, limits);
            const bool alone = ran == 0;   // a single step, which notes nothing
            if (alone) {
                core::execute_instruction(*batched);
                ran = 1;
            }
            ASSERT_LE(ran, limits.instructions);
            std::vector<std::uint16_t> expected;
            bool at_pc = false;
            for (std::int64_t i = 0; i < ran; ++i) {
                ASSERT_FALSE(at_pc) << "the batch went on after a marked PC";
                // A step may set the address it held: a twin that held another tells.
                const std::uint16_t held = stepped->last_write_address;
                std::unique_ptr<Machine> twin;
                if ((*writes)[held] != 0) {
                    twin = std::make_unique<Machine>(*stepped);
                    twin->last_write_address = static_cast<std::uint16_t>(held ^ 1);
                    core::execute_instruction(*twin);
                }
                core::execute_instruction(*stepped);
                const bool set = stepped->last_write_address != held
                                 || (twin && twin->last_write_address != (held ^ 1));
                if (set && (*writes)[stepped->last_write_address] != 0)
                    expected.push_back(stepped->last_write_address);
                at_pc = (*pc)[stepped->reg_pc] != 0
                        || (limits.stop_at_pc[1] && (*pc_too)[stepped->reg_pc] != 0);
            }
            ASSERT_EQ(first_difference(*batched, *stepped), "");
            if (!alone) {
                ASSERT_EQ(std::vector<std::uint16_t>(list.begin(), list.begin() + notes.count),
                          expected);
            }
            noted += notes.count;
            if (!alone && ran < limits.instructions && batched->obligations == 0
                && !batched->stop_request) {
                if (at_pc) ++ended_by_pc;
                else if (notes.count == notes.capacity) ++ended_full;
                else FAIL() << "the batch ended early for no reason";
            }
            if (batched->stop_request && coin(rng) != 0)
                batched->stop_request = stepped->stop_request = false;
        }
    }
    EXPECT_GT(ended_by_pc, 200);
    EXPECT_GT(ended_full, 100);
    EXPECT_GT(noted, 800);
}

namespace {

// Port hooks that answer from a counter and note each call with the step's state.
class PortLog : public core::StepHooks {
public:
    std::vector<std::string> calls;
    void before_instruction(Machine&) override {}
    void after_instruction(Machine&) override {}
    std::uint8_t port_read(Machine& m, std::uint8_t port) override
    {
        note(m, "in", port, 0);
        return static_cast<std::uint8_t>(m_next++ * 37);
    }
    void port_write(Machine& m, std::uint8_t port, std::uint8_t value) override
    {
        note(m, "out", port, value);
        m.io_ports[port] = value;
    }

private:
    void note(const Machine& m, const char* what, int port, int value)
    {
        calls.push_back(std::string(what) + " " + std::to_string(port) + " " + std::to_string(value)
                        + " at " + std::to_string(m.reg_pc) + " step "
                        + std::to_string(m.instruction_count) + " record "
                        + std::to_string(core_test::record_value(m.last)));
    }
    int m_next = 1;
};

}   // namespace

// With the port hooks on, a batch stops before each IN and OUT, which a single
// step executes through the hooks: the hooks see every port instruction as
// single steps show it to them.
TEST(Batch, LeavesEachPortInstructionToASingleStepOnRandomPrograms)
{
    std::mt19937 rng(24);
    std::uniform_int_distribution<int> size(1, 300), coin(0, 1), pick(0, 9);
    std::int64_t ports_seen = 0, batched_steps = 0;
    for (int program = 0; program < 300; ++program) {
        auto batched = std::make_unique<Machine>();
        fill_random_program(*batched, rng);
        // More port instructions than the random code holds.
        for (int at = 0; at < 0x100; at += 2 + pick(rng)) {
            const std::uint8_t forms[][2] = {{0xDB, 0x10}, {0xD3, 0x20}, {0xED, 0x78},
                                             {0xED, 0x41}, {0xED, 0xA2}, {0xED, 0xB3}};
            const auto& f = forms[pick(rng) % 6];
            if (pick(rng) < 3) std::copy(std::begin(f), std::end(f), batched->memory.begin() + at);
        }
        vary_settings(*batched, program, rng);
        auto stepped = std::make_unique<Machine>(*batched);
        PortLog batched_ports, stepped_ports;
        batched->hooks = &batched_ports;
        stepped->hooks = &stepped_ports;
        batched->obligations |= core::obligation::ports;
        stepped->obligations |= core::obligation::ports;
        for (int batch = 0; batch < 30; ++batch) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", batch " << batch);
            const core::BatchLimits limits{size(rng), coin(rng) != 0 ? 2000 : INT64_MAX};
            const std::int64_t ran = batch_or_step(*batched, limits);
            batched_steps += ran > 1 ? ran : 0;
            for (std::int64_t i = 0; i < ran; ++i) core::execute_instruction(*stepped);
            ASSERT_EQ(first_difference(*batched, *stepped), "");
            ASSERT_EQ(batched_ports.calls, stepped_ports.calls);
            if (batched->stop_request && coin(rng) != 0)
                batched->stop_request = stepped->stop_request = false;
        }
        ports_seen += static_cast<std::int64_t>(stepped_ports.calls.size());
    }
    EXPECT_GT(ports_seen, 1500);
    EXPECT_GT(batched_steps, 30000);
}

namespace {

// The calls after each step, as two modules' objectrefresh: the first notes the
// machine as it sees it and at some step asks for the run loop's attention, as an
// NMI request made there does; the second notes its turn, raises at some step and
// at another changes its owner's list, as a module whose call replaces a slot.
struct StepNotes {
    Machine* machine = nullptr;
    std::vector<std::string> calls;
    std::int64_t ask_at = -1, raise_at = -1, change_at = -1;
    std::uint64_t changes = 0;
    // The batch only hands the object back, so any object stands for a module's.
    corvantis_module* object() { return reinterpret_cast<corvantis_module*>(this); }
    static StepNotes& of(corvantis_module* object) { return *reinterpret_cast<StepNotes*>(object); }
    core::ObjectCall list[2] = {{note, object(), 0}, {second, object(), 1}};

    static std::int32_t note(corvantis_module* self, std::int32_t, std::int32_t*, std::int32_t)
    {
        auto& notes = of(self);
        const Machine& m = *notes.machine;
        notes.calls.push_back(std::to_string(m.instruction_count) + " pc "
                              + std::to_string(m.reg_pc) + " t " + std::to_string(m.clock_cycles)
                              + " a " + std::to_string(m.reg_a) + " f " + std::to_string(m.f)
                              + " r " + std::to_string(m.reg_r) + " last "
                              + std::to_string(core_test::record_value(m.last)) + " next "
                              + std::to_string(core_test::record_value(m.next))
                              + (m.halted ? " halted" : "") + (m.step_active() ? "" : " idle"));
        if (m.instruction_count == notes.ask_at)
            notes.machine->obligations |= core::obligation::after_step;
        return 0;
    }
    static std::int32_t second(corvantis_module* self, std::int32_t id, std::int32_t*, std::int32_t)
    {
        auto& notes = of(self);
        notes.calls.push_back("second " + std::to_string(id));
        if (notes.machine->instruction_count == notes.change_at) ++notes.changes;
        if (notes.machine->instruction_count == notes.raise_at) throw std::runtime_error("raised");
        return 0;
    }
    core::StepCall step_call() { return {list, &changes, changes}; }
    // As a single step's hook calls make them.
    void call_both()
    {
        machine->obligations |= core::obligation::in_step;
        for (const core::ObjectCall& c : list) {
            try {
                c.entry(c.object, c.id, nullptr, 0);
            } catch (...) {
            }
        }
        machine->obligations &= ~core::obligation::in_step;
    }
};

}   // namespace

// With calls after each step the batch makes them in order after every step it
// runs, the machine as single steps leave it, the step marked active; a port
// instruction is still left to a single step, a call that raises is passed over,
// and a call that sets an obligation bit or changes the list's owner ends the batch.
TEST(Batch, CallsAfterEachStepWithTheMachineAsSingleStepsLeaveItOnRandomPrograms)
{
    std::mt19937 rng(25);
    std::uniform_int_distribution<int> size(1, 300), coin(0, 1), pick(0, 9), ask(0, 400);
    std::int64_t batched_steps = 0, asked = 0, changed = 0;
    for (int program = 0; program < 200; ++program) {
        auto batched = std::make_unique<Machine>();
        fill_random_program(*batched, rng);
        for (int at = 0; at < 0x100; at += 8 + pick(rng)) {
            const std::uint8_t forms[][2] = {{0xDB, 0x10}, {0xD3, 0x20}, {0xED, 0xA2}};
            const auto& f = forms[pick(rng) % 3];
            std::copy(std::begin(f), std::end(f), batched->memory.begin() + at);
        }
        vary_settings(*batched, program, rng);
        auto stepped = std::make_unique<Machine>(*batched);
        PortLog batched_ports, stepped_ports;
        StepNotes batched_notes, stepped_notes;
        batched_notes.machine = batched.get();
        stepped_notes.machine = stepped.get();
        batched->hooks = &batched_ports;
        stepped->hooks = &stepped_ports;
        const bool hooked = coin(rng) != 0;
        for (Machine* m : {batched.get(), stepped.get()})
            if (hooked) m->obligations |= core::obligation::ports;
        for (int batch = 0; batch < 30; ++batch) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", batch " << batch);
            const std::int64_t now = batched->instruction_count;
            batched_notes.ask_at = stepped_notes.ask_at = now + ask(rng);
            batched_notes.raise_at = stepped_notes.raise_at = now + ask(rng);
            batched_notes.change_at = stepped_notes.change_at = now + ask(rng);
            core::BatchLimits limits{size(rng), coin(rng) != 0 ? 2000 : INT64_MAX};
            limits.after_each = batched_notes.step_call();
            std::int64_t ran = core::run_batch(*batched, limits);
            if (ran == 0) {   // as the run loop does: a single step, then the calls
                core::execute_instruction(*batched);
                batched_notes.call_both();
                ran = 1;
            }
            batched_steps += ran > 1 ? ran : 0;
            bool ended_by_call = false;
            const std::uint64_t changes_before = stepped_notes.changes;
            for (std::int64_t i = 0; i < ran; ++i) {
                ASSERT_FALSE(ended_by_call) << "the batch went on after its call asked";
                core::execute_instruction(*stepped);
                stepped_notes.call_both();
                ended_by_call = (stepped->obligations & core::obligation::after_step) != 0
                                || stepped_notes.changes != changes_before;
            }
            ASSERT_EQ(first_difference(*batched, *stepped), "");
            ASSERT_EQ(batched_notes.calls, stepped_notes.calls);
            ASSERT_EQ(batched_ports.calls, stepped_ports.calls);
            asked += (stepped->obligations & core::obligation::after_step) != 0 ? 1 : 0;
            changed += stepped_notes.changes != changes_before ? 1 : 0;
            // The run loop works the obligations out again before the next batch.
            batched->obligations &= ~core::obligation::after_step;
            stepped->obligations &= ~core::obligation::after_step;
            if (batched->stop_request && coin(rng) != 0)
                batched->stop_request = stepped->stop_request = false;
        }
    }
    EXPECT_GT(batched_steps, 30000);
    EXPECT_GT(asked, 100);
    EXPECT_GT(changed, 100);
}
