#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SettingsStore;
}   // namespace platform
namespace shell {
struct PortDevices;
}   // namespace shell

// The four LED port devices and the two terminals as the devices window keeps
// them: their stored set-up, their captions and the lamp row.
namespace views {

// A stored port number: the leading number of the text, rounded; none when it lies
// outside 0-255 (that device is then loaded switched off on port 0).
std::optional<int> stored_port(std::string_view text);

// Reads "Device 1" .. "Device 6", "Device 1 Input" .. "Device 4 Input" and the port
// numbers into the block. An IN device starts with its port's byte; every one-shot
// value is cancelled.
void load_device_settings(const platform::SettingsStore& store, shell::PortDevices& d,
                          const std::array<std::uint8_t, 256>& io_ports);
// Writes the set-up back and cancels every one-shot value.
void save_device_settings(const platform::SettingsStore& store, shell::PortDevices& d);

// "Set" / "one-shot" / "IN value", or "One-shot" / "IN value:" / "41H", CR LF between.
std::string oneshot_text(int oneshot);
// "I/O port" while off, else "I/O port 0AH".
std::string port_caption(bool on, int port);
// "0AH".
std::string value_caption(int value);

// The bit a release in the lamp row toggles; x and y inside the frame, in pixels,
// with 15 twips to a pixel at scale 1.
std::optional<int> lamp_bit(double x, double y, double scale);

// LED device n (1-4) switched off: OUT mode, port 0, value 0, no one-shot value.
void switch_device_off(shell::PortDevices& d, int n);
// IN mode starts with the port's byte; OUT mode cancels the one-shot value.
void set_device_mode(shell::PortDevices& d, int n, bool input,
                     const std::array<std::uint8_t, 256>& io_ports);

}   // namespace views
