#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {
struct PortDevices;
}   // namespace shell

namespace views {

// "00h:  " and 16 times two digits and a blank per line, 16 lines joined with CR LF.
std::string ports_grid_text(const std::array<std::uint8_t, 256>& ports);

// A byte typed for a port: the port array takes it, and so does every switched-on
// IN device bound to that port. Returns those devices (1 to 4), in order.
std::vector<int> enter_port_value(std::array<std::uint8_t, 256>& ports, shell::PortDevices& devices,
                                  std::uint8_t port, std::uint8_t value);

}   // namespace views
