/*
 * Keeps the stored set-up of the four LED port devices and the two terminals, and turns device
 * state into the captions and lamp hits the devices window shows. Loading reads on/off, mode and
 * port for each device and refuses ports outside 0-255. Saving writes them back. Loading and
 * saving both cancel every one-shot IN value, so a one-shot value never lasts past either.
 * lamp_bit maps a pixel position in the frame back to a bit using the frame's design layout in
 * twips.
 */
#include "views/devices_model.h"

#include "core/hex_text.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/run/port_io.h"

#include <cmath>

namespace views {
namespace {

// Design places are in twips; at scale 1 one pixel is 15 twips.
constexpr double twips_per_pixel = 15.0;

std::string device_name(int n)
{
    return "Device " + std::to_string(n);
}

shell::LedDevice& led(shell::PortDevices& d, int n)
{
    // n counts devices from 1.
    return d.devices[static_cast<std::size_t>(n - 1)];
}

void cancel_oneshots(shell::PortDevices& d)
{
    for (shell::LedDevice& dev : d.devices) dev.oneshot = -1;
}

}   // namespace

std::optional<int> stored_port(std::string_view text)
{
    // "12.5" rounds to 12, and "300" or "-3" give no port; the negated test also refuses a NaN.
    const double v = platform::round_half_even(platform::leading_number(text));
    if (!(v >= 0 && v <= 255)) return std::nullopt;
    return static_cast<int>(v);
}

void load_device_settings(const platform::SettingsStore& store, shell::PortDevices& d,
                          const std::array<std::uint8_t, 256>& io_ports)
{
    // A port outside 0-255 (a hand-edited file) switches its device off rather than
    // reaching the port array.
    auto read = [&](int n, bool& on, int& port) {
        // Any text other than "ON", a missing setting included, reads as off.
        on = store.get_setting(device_name(n), "OFF") == "ON";
        const std::optional<int> p =
            stored_port(store.get_setting(device_name(n) + " Port Number", "0"));
        port = p.value_or(0);
        if (!p) on = false;
    };
    for (int n = 1; n <= 4; ++n) {
        shell::LedDevice& dev = led(d, n);
        read(n, dev.on, dev.port);
        const bool input = store.get_setting(device_name(n) + " Input", "OFF") == "ON";
        // An off device shows OUT and comes on in that mode.
        dev.input = dev.on && input;
        // An IN device starts showing the byte its port already holds.
        if (dev.on && dev.input) dev.value = io_ports[static_cast<std::size_t>(dev.port)];
    }
    read(5, d.outterm_on, d.outterm_port);
    read(6, d.interm_on, d.interm_port);
    cancel_oneshots(d);
}

void save_device_settings(const platform::SettingsStore& store, shell::PortDevices& d)
{
    // Every on/off setting is written before every mode and every port number.
    auto on_off = [](bool on) { return on ? "ON" : "OFF"; };
    for (int n = 1; n <= 4; ++n) store.save_setting(device_name(n), on_off(led(d, n).on));
    store.save_setting(device_name(5), on_off(d.outterm_on));
    store.save_setting(device_name(6), on_off(d.interm_on));
    for (int n = 1; n <= 4; ++n)
        store.save_setting(device_name(n) + " Input", on_off(led(d, n).input));
    for (int n = 1; n <= 4; ++n)
        store.save_setting(device_name(n) + " Port Number", std::to_string(led(d, n).port));
    store.save_setting(device_name(5) + " Port Number", std::to_string(d.outterm_port));
    store.save_setting(device_name(6) + " Port Number", std::to_string(d.interm_port));
    cancel_oneshots(d);
}

std::string oneshot_text(int oneshot)
{
    if (oneshot < 0) return "Set\r\none-shot\r\nIN value";
    return "One-shot\r\nIN value:\r\n" + core::hex2(oneshot) + "H";
}

std::string port_caption(bool on, int port)
{
    return on ? "I/O port " + core::hex2(port) + "H" : "I/O port";
}

std::string value_caption(int value)
{
    return core::hex2(value) + "H";
}

std::optional<int> lamp_bit(double x, double y, double scale)
{
    const double s = scale / twips_per_pixel;   // design twips to pixels
    // At scale 1 the lamp row spans 16-33 pixels down and 112-240 pixels across.
    if (y < 240 * s || y > 495 * s || x < 1680 * s || x > 3600 * s) return std::nullopt;
    // Columns are 16 pixels wide at scale 1: x = 130 gives column 1 and so bit 6, while x = 240
    // gives column 8, held at 7, and so bit 0.
    int column = static_cast<int>(std::floor((x - 1680 * s) / (240 * s)));
    if (column > 7) column = 7;
    return 7 - column;
}

void switch_device_off(shell::PortDevices& d, int n)
{
    shell::LedDevice& dev = led(d, n);
    // The whole device is reset to a default-constructed one.
    dev = shell::LedDevice{};
}

void set_device_mode(shell::PortDevices& d, int n, bool input,
                     const std::array<std::uint8_t, 256>& io_ports)
{
    shell::LedDevice& dev = led(d, n);
    dev.input = input;
    // The port is masked to a byte before it indexes the array.
    if (input) dev.value = io_ports[static_cast<std::size_t>(dev.port & 0xFF)];
    else dev.oneshot = -1;
}

}   // namespace views
