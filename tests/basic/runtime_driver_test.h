#pragma once

// Runs run-time library routines inside the simulated Z80: the routines are
// assembled by our assembler, called with the caller's conventions (left operand
// pushed BC then DE, return address on top) and stepped until they return.

#include "asm/assembler.h"
#include "basic/runtime_library.h"
#include "core/execute.h"
#include "core/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace runtime_test {

constexpr std::uint16_t stack_top = 0xE000;
constexpr std::uint16_t return_address = 0x0000;   // holds HALT, never executed
constexpr std::uint16_t error_word = 0xFF00;
constexpr std::uint16_t error_sentinel = 0x5A5A;   // never written by a routine

// Registers as a caller sees them.
struct Regs {
    std::uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
    std::uint16_t bc() const { return static_cast<std::uint16_t>(b << 8 | c); }
    std::uint16_t de() const { return static_cast<std::uint16_t>(d << 8 | e); }
    std::uint16_t hl() const { return static_cast<std::uint16_t>(h << 8 | l); }
    std::uint32_t bcde() const { return std::uint32_t{bc()} << 16 | de(); }
    void set_bcde(std::uint32_t v)
    {
        b = static_cast<std::uint8_t>(v >> 24);
        c = static_cast<std::uint8_t>(v >> 16);
        d = static_cast<std::uint8_t>(v >> 8);
        e = static_cast<std::uint8_t>(v);
    }
    void set_hl(std::uint16_t v)
    {
        h = static_cast<std::uint8_t>(v >> 8);
        l = static_cast<std::uint8_t>(v);
    }
    void set_de(std::uint16_t v)
    {
        d = static_cast<std::uint8_t>(v >> 8);
        e = static_cast<std::uint8_t>(v);
    }
};

struct CallResult {
    bool returned = false;          // came back within the step limit, stack as before the call
    Regs regs;                      // the main set after the return
    Regs alt;                       // the alternate set after the return
    std::uint8_t f = 0;             // flags after the return
    std::uint16_t sp = 0;           // stack pointer after the return
    std::uint16_t lowest_sp = 0;    // lowest stack pointer seen during the call
    std::uint16_t error = 0;        // the error word at 0FF00H
    std::uint16_t ix = 0, iy = 0;   // index registers after the return
    std::uint8_t alt_a = 0, alt_f = 0;
    long steps = 0;
    bool flag_s() const { return (f & core::flag::s) != 0; }
    bool flag_z() const { return (f & core::flag::z) != 0; }
    bool flag_c() const { return (f & core::flag::c) != 0; }
};

class RuntimeDriver {
public:
    // Assembles the routines of the given flags at 0100H.
    explicit RuntimeDriver(const std::vector<int>& flags)
        : m_machine(std::make_unique<core::Machine>())
    {
        std::vector<bool> used(basic::runtime_flag_count + 1, false);
        for (int f : flags) used[static_cast<std::size_t>(f)] = true;
        m_source = "\tORG 0100H\r\n";
        for (const std::string& line : basic::runtime_library_text(used)) m_source += line + "\r\n";
        m_source += "\tEND\r\n";
        assembler::AssembleOptions options;
        m_assembly = assembler::assemble_text(m_source, options);
        m_machine->memory = m_assembly.image;
        m_machine->memory[return_address] = 0x76;
    }

    bool assembled() const { return m_assembly.error_count == 0; }
    const assembler::Assembly& assembly() const { return m_assembly; }

    std::int32_t address_of(const std::string& label) const
    {
        for (const assembler::Symbol& s : m_assembly.symbols) {
            if (s.name == label) return s.value;
        }
        return -1;
    }

    // Calls `label` with the registers `in`; for a two-operand routine `left` is
    // pushed first, BC then DE. The alternate set, IX, IY and AF' get fixed values
    // so that a test can see whether they were touched.
    CallResult call(const std::string& label, const Regs& in, const std::uint32_t* left = nullptr,
                    long step_limit = 100000)
    {
        core::Machine& m = *m_machine;
        const std::int32_t entry = address_of(label);
        CallResult r;
        if (entry < 0) {
            ADD_FAILURE() << "no label " << label;
            return r;
        }
        m.reg_a = in.a;
        m.reg_b = in.b;
        m.reg_c = in.c;
        m.reg_d = in.d;
        m.reg_e = in.e;
        m.reg_h = in.h;
        m.reg_l = in.l;
        m.f = 0xFF;
        m.alt_a = 0x11;
        m.alt_f = 0x22;
        m.alt_b = 0x33;
        m.alt_c = 0x44;
        m.alt_d = 0x55;
        m.alt_e = 0x66;
        m.alt_h = 0x77;
        m.alt_l = 0x88;
        m.reg_ix = 0xFF00;
        m.reg_iy = 0x1234;
        m.halted = false;
        m.memory[error_word] = error_sentinel & 0xFF;
        m.memory[error_word + 1] = error_sentinel >> 8;
        for (const auto& [address, value] : m_pokes) m.memory[address] = value;
        m_pokes.clear();
        m.reg_sp = stack_top;
        if (left) {
            push(m, static_cast<std::uint16_t>(*left >> 16));
            push(m, static_cast<std::uint16_t>(*left));
        }
        push(m, return_address);
        m.reg_pc = static_cast<std::uint16_t>(entry);
        r.lowest_sp = m.reg_sp;
        while (r.steps < step_limit && m.reg_pc != return_address) {
            core::execute_instruction(m);
            r.lowest_sp = std::min(r.lowest_sp, m.reg_sp);
            ++r.steps;
        }
        // Back at the caller with its stack as before the pushes: a two-operand
        // routine has removed the left operand.
        r.returned = m.reg_pc == return_address && m.reg_sp == stack_top;
        r.regs = {m.reg_a, m.reg_b, m.reg_c, m.reg_d, m.reg_e, m.reg_h, m.reg_l};
        r.alt = {m.alt_a, m.alt_b, m.alt_c, m.alt_d, m.alt_e, m.alt_h, m.alt_l};
        r.f = m.f;
        r.sp = m.reg_sp;
        r.error = static_cast<std::uint16_t>(m.memory[error_word] | m.memory[error_word + 1] << 8);
        r.ix = m.reg_ix;
        r.iy = m.reg_iy;
        r.alt_a = m.alt_a;
        r.alt_f = m.alt_f;
        return r;
    }

    // Bytes written into memory just before the next call starts, after the error
    // word's sentinel (cells above IX such as a print routine's).
    void poke_before_call(std::uint16_t address, std::uint8_t value)
    {
        m_pokes.emplace_back(address, value);
    }

    core::Machine& machine() { return *m_machine; }

    // The stack bytes used below the caller's stack pointer (after the pushes of the
    // left operand), the return address included.
    static int stack_depth(const CallResult& r, bool two_operands)
    {
        const int caller_sp = stack_top - (two_operands ? 4 : 0);
        return caller_sp - r.lowest_sp;
    }

private:
    static void push(core::Machine& m, std::uint16_t v)
    {
        m.reg_sp = static_cast<std::uint16_t>(m.reg_sp - 1);
        m.memory[m.reg_sp] = static_cast<std::uint8_t>(v >> 8);
        m.reg_sp = static_cast<std::uint16_t>(m.reg_sp - 1);
        m.memory[m.reg_sp] = static_cast<std::uint8_t>(v);
    }

    std::unique_ptr<core::Machine> m_machine;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_pokes;
    std::string m_source;
    assembler::Assembly m_assembly;
};

// A small deterministic generator, so that a failing case can be reproduced.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 11);
    }

private:
    std::uint64_t m_state;
};

}   // namespace runtime_test
