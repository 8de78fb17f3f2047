#pragma once

#include <cstdint>

namespace core {

struct Machine;

// What a step asks of the rest of the program. The shell implements it and sets
// the bits of Machine::obligations for the calls it needs; the core makes no call
// whose bit is clear.
class StepHooks {
public:
    virtual ~StepHooks() = default;
    // Before the instruction, after a pending EI has taken effect.
    virtual void before_instruction(Machine& m) = 0;
    // After the counters and next_instruction are up to date.
    virtual void after_instruction(Machine& m) = 0;
    // Port traffic in place of the plain port array; the hook keeps io_ports up
    // to date itself. The instruction's text is readable and PC is still on it.
    virtual std::uint8_t port_read(Machine& m, std::uint8_t port) = 0;
    virtual void port_write(Machine& m, std::uint8_t port, std::uint8_t value) = 0;
};

}   // namespace core
