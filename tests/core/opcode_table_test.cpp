#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "core/op_tables.h"
#include "core/step_hooks.h"
#include "disasm/instruction_text.h"
#include "disasm/step_text.h"

using namespace core;

namespace {

struct Space {
    const char* name;
    std::array<int, 3> prefix;   // -1 for none; the opcode follows, or ends DD CB d
    const OpTable* table;
};

constexpr std::uint16_t origin = 0x4000;

// Counts port traffic, so that a refused form can be seen to touch no port.
class PortCounter : public StepHooks {
public:
    int calls = 0;
    void before_instruction(Machine&) override {}
    void after_instruction(Machine&) override {}
    std::uint8_t port_read(Machine&, std::uint8_t) override { return ++calls, 0; }
    void port_write(Machine&, std::uint8_t, std::uint8_t) override { ++calls; }
};

// A refused form changes nothing but what the step itself does for a lone prefix
// (PC, R, T-states, the counters, the records and, while unofficial is off, X and Y).
// The DD CB and FD CB forms record their operand address even when refused.
void expect_unchanged(const Machine& before, const Machine& after, int unofficial,
                      std::uint16_t write_address)
{
    const std::uint8_t flags = unofficial != 0 ? 0xFF : ~(flag::x | flag::y) & 0xFF;
    EXPECT_EQ(after.f & flags, before.f & flags);
    EXPECT_EQ(after.alt_f & flags, before.alt_f & flags);
    const auto registers = [](const Machine& m) {
        return std::array<int, 22>{m.reg_a,
                                   m.reg_b,
                                   m.reg_c,
                                   m.reg_d,
                                   m.reg_e,
                                   m.reg_h,
                                   m.reg_l,
                                   m.alt_a,
                                   m.alt_b,
                                   m.alt_c,
                                   m.alt_d,
                                   m.alt_e,
                                   m.alt_h,
                                   m.alt_l,
                                   m.reg_i,
                                   m.reg_ix,
                                   m.reg_iy,
                                   m.reg_sp,
                                   m.iff1 + 2 * m.iff2,
                                   m.int_mode,
                                   m.ei_pending,
                                   m.nmi_button_enabled + 2 * m.int_button_enabled};
    };
    EXPECT_EQ(registers(after), registers(before));
    EXPECT_EQ(after.last_write_address, write_address);
    EXPECT_TRUE(after.memory == before.memory);
    EXPECT_TRUE(after.io_ports == before.io_ports);
    EXPECT_FALSE(after.halted);
}

// Every opcode of every prefix space, under both settings: the executed text is the
// decoder's text of the same bytes, and PC, T-states and R follow the one table.
void check_space(const Space& space, int unofficial)
{
    for (int op = 0; op < 256; ++op) {
        auto m = std::make_unique<Machine>();
        m->opt_unofficial = unofficial;
        std::array<std::uint8_t, 4> bytes{0x05, 0x34, 0x12, 0x00};
        std::size_t at = 0;
        for (int p : space.prefix)
            if (p >= 0) bytes[at++] = static_cast<std::uint8_t>(p);
        if (space.prefix[2] >= 0) {   // DD CB d op
            bytes[2] = 0x05;
            bytes[3] = static_cast<std::uint8_t>(op);
        } else {
            bytes[at] = static_cast<std::uint8_t>(op);
        }
        if (space.prefix[0] < 0 && (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD))
            continue;   // the prefixes are their own spaces
        if (space.table == &index_ops && op == 0xCB)
            continue;   // DD CB and FD CB are their own spaces
        std::copy(bytes.begin(), bytes.end(), m->memory.begin() + origin);
        m->reg_pc = origin;
        m->reg_sp = 0x8000;
        m->set_bc(0x0001);   // block instructions end after one iteration
        m->reg_r = 0x10;
        m->reg_a = 0x12;   // so that LD R,A leaves R where two fetches would
        m->last_write_address = 0xBEEF;
        PortCounter ports;
        m->hooks = &ports;
        m->obligations = obligation::ports;
        const auto before = std::make_unique<Machine>(*m);
        execute_instruction(*m);

        SCOPED_TRACE(testing::Message()
                     << space.name << " " << std::hex << op << " unofficial " << unofficial);
        EXPECT_EQ(
            disasm::last_instruction(*m),
            disasm::decode_instruction_text(bytes[0], bytes[1], bytes[2], bytes[3], unofficial));
        EXPECT_EQ(m->instruction_count, 1);
        EXPECT_EQ(m->clock_cycles, m->tstates);

        const OpInfo& info = (*space.table)[static_cast<std::size_t>(op)];
        const bool runs =
            (info.kind & op::valid) != 0 && ((info.kind & op::unofficial) == 0 || unofficial != 0);
        const bool prefixed = space.prefix[0] >= 0;
        if (runs) {
            const unsigned after = static_cast<std::uint16_t>(origin + info.length);
            if ((info.kind & op::flow) == 0) {
                EXPECT_EQ(m->reg_pc, after);
                EXPECT_EQ(m->tstates, info.t);
            } else {
                EXPECT_EQ(m->tstates, m->reg_pc == after ? info.t : info.t_taken);
            }
            EXPECT_EQ(m->reg_r, prefixed ? 0x12 : 0x11);
        } else {
            // A refused form: the prefix alone, or both bytes of an unused ED or CB form.
            const bool two_bytes = unofficial != 0 && (bytes[0] == 0xED || bytes[0] == 0xCB);
            EXPECT_EQ(m->reg_pc, origin + (two_bytes ? 2 : 1));
            EXPECT_EQ(m->tstates, two_bytes ? 8 : 4);
            EXPECT_EQ(m->reg_r, two_bytes ? 0x12 : 0x11);
            const bool index_cb = space.prefix[2] >= 0;   // operand at IX + 5 = 0005h
            expect_unchanged(*before, *m, unofficial, index_cb ? 0x0005 : 0xBEEF);
            EXPECT_EQ(ports.calls, 0);
        }
    }
}

}   // namespace

TEST(OpcodeTable, EveryOpcodeTextLengthAndTStatesAgree)
{
    const Space spaces[] = {
        {"main", {-1, -1, -1}, &main_ops},
        {"CB", {0xCB, -1, -1}, &cb_ops},
        {"ED", {0xED, -1, -1}, &ed_ops},
        {"DD", {0xDD, -1, -1}, &index_ops},
        {"FD", {0xFD, -1, -1}, &index_ops},
        {"DD CB", {0xDD, 0xCB, 0x05}, &index_cb_ops},
        {"FD CB", {0xFD, 0xCB, 0x05}, &index_cb_ops},
    };
    for (const Space& space : spaces)
        for (int unofficial : {0, 1}) check_space(space, unofficial);
}
