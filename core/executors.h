#pragma once

#include <cstdint>
#include <type_traits>

#include "core/machine.h"

// The executors of each opcode space. An executor is called with PC on the first
// byte of its instruction (the prefix for DD, FD, ED, CB) and either runs the
// whole instruction, setting tstates and PC and returning true, or changes nothing
// and returns false, which the step reports.
namespace core {

// The instruction after a CB, DD, ED or FD prefix at PC, or the prefix alone when
// none follows.
void execute_prefixed(Machine& m, std::uint8_t prefix);
template <std::uint8_t prefix>
void execute_prefixed(Machine& m, std::integral_constant<std::uint8_t, prefix>)
{
    execute_prefixed(m, prefix);
}
bool execute_cb(Machine& m);
bool execute_ed(Machine& m);
bool execute_dd(Machine& m);
bool execute_fd(Machine& m);
bool execute_ddcb(Machine& m);
bool execute_fdcb(Machine& m);

// Port input and output of the instructions. The instruction's text is readable
// and PC is still on it while these run.
std::uint8_t io_read(Machine& m, std::uint8_t port);
void io_write(Machine& m, std::uint8_t port, std::uint8_t value);

}   // namespace core
