#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "core/op_tables.h"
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
            if (p >= 0)
                bytes[at++] = static_cast<std::uint8_t>(p);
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
        execute_instruction(*m);

        SCOPED_TRACE(testing::Message() << space.name << " " << std::hex << op << " unofficial "
                                        << unofficial);
        EXPECT_EQ(disasm::last_instruction(*m),
                  disasm::decode_instruction_text(bytes[0], bytes[1], bytes[2], bytes[3],
                                                  unofficial));
        EXPECT_EQ(m->instruction_count, 1);
        EXPECT_EQ(m->clock_cycles, m->tstates);

        const OpInfo& info = (*space.table)[static_cast<std::size_t>(op)];
        const bool runs = (info.kind & op::valid) != 0
                          && ((info.kind & op::unofficial) == 0 || unofficial != 0);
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
        }
    }
}

}  // namespace

TEST(OpcodeTable, EveryOpcodeTextLengthAndTStatesAgree)
{
    const Space spaces[] = {
        {"main", {-1, -1, -1}, &main_ops},    {"CB", {0xCB, -1, -1}, &cb_ops},
        {"ED", {0xED, -1, -1}, &ed_ops},      {"DD", {0xDD, -1, -1}, &index_ops},
        {"FD", {0xFD, -1, -1}, &index_ops},   {"DD CB", {0xDD, 0xCB, 0x05}, &index_cb_ops},
        {"FD CB", {0xFD, 0xCB, 0x05}, &index_cb_ops},
    };
    for (const Space& space : spaces)
        for (int unofficial : {0, 1})
            check_space(space, unofficial);
}
