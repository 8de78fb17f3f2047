/*
 * Port reads and writes of the executors: with the ports obligation set and a hook present they go
 * to the hook, otherwise to io_ports, which keeps the last value written to each port.
 */
#include "core/executors.h"
#include "core/step.h"
#include "core/step_hooks.h"

namespace core {

std::uint8_t io_read(Machine& m, std::uint8_t port)
{
    if ((m.obligations & obligation::ports) != 0 && m.hooks != nullptr) [[unlikely]] {
        std::uint8_t value = 0;
        // call_out marks the step active (in_step) around the hook, so that no step starts from
        // inside it.
        step_detail::call_out(m, [&] { value = m.hooks->port_read(m, port); });
        return value;
    }
    return m.io_ports[port];
}

void io_write(Machine& m, std::uint8_t port, std::uint8_t value)
{
    if ((m.obligations & obligation::ports) != 0 && m.hooks != nullptr) [[unlikely]] {
        step_detail::call_out(m, [&] { m.hooks->port_write(m, port, value); });
        return;
    }
    m.io_ports[port] = value;
}

}   // namespace core
