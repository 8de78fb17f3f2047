#pragma once

#include <cstdint>
#include <string>

#include "core/step_hooks.h"

// Collects the characters a program sends to one port; anything sent to
// another port is kept apart.
namespace basic::testing {

struct PortRecorder : core::StepHooks {
    explicit PortRecorder(std::uint8_t watched) : port(watched) {}
    std::uint8_t port;
    std::string sent, elsewhere;
    void before_instruction(core::Machine&) override {}
    void after_instruction(core::Machine&) override {}
    std::uint8_t port_read(core::Machine&, std::uint8_t) override { return 0; }
    void port_write(core::Machine&, std::uint8_t p, std::uint8_t value) override
    {
        (p == port ? sent : elsewhere).push_back(static_cast<char>(value));
    }
};

}   // namespace basic::testing
