#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "asm/assembler.h"
#include "compiler_test_support.h"
#include "core/execute.h"
#include "port_recorder.h"

// Compiled programs assembled by our assembler and run on our core to HALT.
namespace basic::testing {

struct ProgramRun {
    core::Machine machine;
    bool halted = false;
};

// Where the assembled code ends, also past FFFFh, as the compile commands ask it.
inline std::optional<long> assembled_end(const std::string& text)
{
    return assembler::code_extent(text, {});
}

// Assembles the compiled file, loads it at 0000H over memory prepared by the
// caller and runs it until HALT or until max_steps instructions have run.
inline ProgramRun assemble_and_run(CompileFolder& f,
                                   const std::function<void(core::Machine&)>& prepare = {},
                                   long max_steps = 100000)
{
    ProgramRun r;
    assembler::Assembly a = assembler::assemble_text(f.asm_text(), {});
    EXPECT_EQ(a.error_count, 0) << assembler::assembler_error_list(a);
    if (prepare) prepare(r.machine);
    for (long i = 0; i <= a.last_address; ++i)
        r.machine.memory[static_cast<std::size_t>(i)] = a.image[static_cast<std::size_t>(i)];
    for (long steps = 0; steps < max_steps && !r.machine.halted; ++steps)
        core::execute_instruction(r.machine);
    r.halted = r.machine.halted;
    return r;
}

// A run that recorded what the program sent to one port.
struct PrintRun {
    std::string sent;
    ProgramRun run;
};

// Compiles and runs source with the port recorded; a failure names the compile
// message, a program that never halts or one that sends to another port.
inline PrintRun print_run(CompileFolder& f, const std::string& source, std::uint8_t port,
                          long max_steps)
{
    PrintRun p;
    f.compile(source);
    EXPECT_EQ(f.state.compile_error_line, 0) << f.last_message();
    if (f.state.compile_error_line != 0) return p;
    PortRecorder ports(port);
    p.run = assemble_and_run(
        f,
        [&](core::Machine& m) {
            m.hooks = &ports;
            m.obligations = core::obligation::ports;
        },
        max_steps);
    p.run.machine.hooks = nullptr;
    EXPECT_TRUE(p.run.halted);
    EXPECT_EQ(ports.elsewhere, "");
    p.sent = ports.sent;
    return p;
}

// The run-time library's error word at 0FF00H (the default memory map) after the run.
inline std::uint16_t error_word(const ProgramRun& r)
{
    return static_cast<std::uint16_t>(r.machine.memory[0xFF00] | r.machine.memory[0xFF01] << 8);
}

// Address of a variable of the last compilation.
inline std::size_t address_of(const CompilerState& st, const std::string& name)
{
    for (const Variable& v : st.comp_vars)
        if (v.name == name) return static_cast<std::size_t>(st.comp_var_base + v.offset);
    ADD_FAILURE() << "no variable " << name;
    return 0;
}

// The little-endian value of `bytes` bytes of a variable after the run.
inline std::uint32_t value_of(const ProgramRun& r, const CompilerState& st, const std::string& name,
                              int bytes)
{
    const std::size_t a = address_of(st, name);
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | r.machine.memory[(a + static_cast<std::size_t>(i)) & 0xFFFF];
    return v;
}

}   // namespace basic::testing
