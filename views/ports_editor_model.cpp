/*
 * Turns the 256-byte port array into the editor's hex text, and writes a typed byte into both the
 * array and every matching input LED device.
 */
#include "views/ports_editor_model.h"

#include "core/hex_text.h"
#include "shell/run/port_io.h"

namespace views {

std::string ports_grid_text(const std::array<std::uint8_t, 256>& ports)
{
    std::string text;
    // Row r is labelled with the address r * 16 of its first port, and every byte, the last one
    // included, is followed by a blank.
    for (int r = 0; r < 16; ++r) {
        if (r > 0) text += "\r\n";
        text += core::hex2(r * 16) + "h:  ";
        for (int j = 0; j < 16; ++j) {
            text += core::hex2(ports[static_cast<std::size_t>(r * 16 + j)]);
            text += ' ';
        }
    }
    return text;
}

std::vector<int> enter_port_value(std::array<std::uint8_t, 256>& ports, shell::PortDevices& devices,
                                  std::uint8_t port, std::uint8_t value)
{
    ports[port] = value;
    std::vector<int> changed;
    for (int n = 0; n < 4; ++n) {
        shell::LedDevice& d = devices.devices[static_cast<std::size_t>(n)];
        // Devices that are off, output-only or bound to another port keep their value. The numbers
        // returned are 1-based.
        if (d.on && d.input && d.port == port) {
            d.value = value;
            changed.push_back(n + 1);
        }
    }
    return changed;
}

}   // namespace views
