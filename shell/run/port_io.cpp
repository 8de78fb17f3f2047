/*
 * Serves the machine's IN and OUT instructions. A read first asks each present module slot; any
 * answer of 0 or more wins. Otherwise the port array's byte is overridden by the LED input
 * devices, then by the input terminal's queue, then by the prompt. The result is stored back in
 * the port array, the ports editor is redrawn and the line is logged. A write logs first, then
 * feeds the output devices, the output terminal and the port array, then each module. Every
 * outside call goes through ignoring_errors.
 */
#include "shell/run/port_io.h"

#include "core/hex_text.h"
#include "core/machine.h"
#include "disasm/step_text.h"
#include "shell/options.h"
#include "shell/run/io_log.h"

namespace shell {
namespace {

// Nothing raised by a module or a redraw stops the instruction.
template <typename Call>
void ignoring_errors(Call&& call)
{
    try {
        call();
    } catch (...) {
    }
}

}   // namespace

std::string PortCalls::log_stamp()
{
    return io_log_stamp();
}

int PortIo::ask_modules(std::uint8_t port)
{
    // All present modules share this variable, so the result is whatever the last one to change it
    // left; it stays -1 when none answered.
    int data = -1;
    for (int slot = 1; slot <= 5; ++slot) {
        if (!m_calls.module_present(slot)) continue;
        int port_copy = port;   // what a module does to it changes nothing here
        ignoring_errors([&] { m_calls.readio(slot, port_copy, data); });
    }
    return data;
}

void PortIo::log(const std::string& data)
{
    if (!m_options.opt_log_io) return;
    ignoring_errors([&] {
        append_io_line(
            m_io_log_path,
            io_log_line(m_calls.log_stamp(), m_m.reg_pc, disasm::last_instruction(m_m), data),
            &m_io_log);
    });
    // Set after the attempt whatever it did; Stop then closes the run's lines with two blank
    // lines.
    m_io_log_written = true;
}

void PortIo::redraw_ports_editor()
{
    if (m_options.opt_refresh_memory && m_window_open[Form::ports_editor])
        ignoring_errors([&] { m_calls.ioprint(); });
}

std::uint8_t PortIo::io_read(std::uint8_t port)
{
    const int module_answer = ask_modules(port);
    int result = 0;
    if (module_answer >= 0) {
        // For example, a module answer of 0x1FF gives FFH.
        result = module_answer & 0xFF;   // the port array and the registers hold bytes
    } else {
        result = m_m.io_ports[port];
        const bool devices_open = m_window_open[Form::devices];
        bool oneshot_taken = false;
        // Without a one-shot, the last matching device wins: devices on port 10H holding 5 and
        // then 7 give 7. A pending one-shot is used once, and it ends the search.
        for (LedDevice& d : m_devices.devices) {
            if (!d.on || !d.input || d.port != port) continue;
            if (d.oneshot >= 0) {
                result = d.oneshot & 0xFF;
                d.oneshot = -1;
                if (devices_open) ignoring_errors([&] { m_calls.refresh_oneshot(); });
                oneshot_taken = true;
                break;
            }
            result = d.value & 0xFF;
        }
        // The queue is read only when no one-shot was taken, and its byte overrides the devices'
        // values.
        if (!oneshot_taken) {
            PortDevices& t = m_devices;
            if (!t.interm_queue.empty() && t.interm_on && t.interm_port == port) {
                result = static_cast<unsigned char>(t.interm_queue.front());
                t.interm_queue.erase(0, 1);
                // Kinds are dropped in step with the queue, one per byte.
                if (!t.interm_kinds.empty()) t.interm_kinds.erase(0, 1);
                if (devices_open) ignoring_errors([&] { m_calls.refresh_input_queue(); });
            } else if (m_options.opt_prompt_in) {
                const std::string label1 =
                    core::hex4(m_m.reg_pc) + "H: " + disasm::last_instruction(m_m);
                const std::string label2 =
                    "Enter data received on port " + core::hex2(port) + "H [00-FF].";
                int entered = 0;
                ignoring_errors([&] { entered = m_calls.in_prompt(label1, label2); });
                // A prompt that answers -1 leaves the device or port array byte in place.
                if (entered >= 0) result = entered & 0xFF;
            }
        }
    }
    m_m.io_ports[port] = static_cast<std::uint8_t>(result);
    redraw_ports_editor();
    if (m_options.opt_log_io) log(io_received_text(result, port));   // built only when logged
    return static_cast<std::uint8_t>(result);
}

void PortIo::io_write(std::uint8_t port, std::uint8_t value)
{
    // Logged before any device or module sees the byte.
    if (m_options.opt_log_io) log(io_sent_text(value, port));
    const bool devices_open = m_window_open[Form::devices];
    for (int n = 0; n < 4; ++n) {
        LedDevice& d = m_devices.devices[static_cast<std::size_t>(n)];
        if (!d.on || d.input || d.port != port) continue;
        d.value = value;
        if (devices_open) ignoring_errors([&] { m_calls.refresh_device(n + 1); });
    }
    if (m_devices.outterm_on && m_devices.outterm_port == port) {
        m_devices.outterm_text.push_back(static_cast<char>(value));
        if (devices_open) ignoring_errors([&] { m_calls.refresh_output_terminal(); });
    }
    m_m.io_ports[port] = value;
    redraw_ports_editor();
    // One pair of variables goes through every slot: a module sees what an earlier one
    // left in them.
    int port_copy = port, value_copy = value;
    for (int slot = 1; slot <= 5; ++slot) {
        if (!m_calls.module_present(slot)) continue;
        ignoring_errors([&] { m_calls.writeio(slot, port_copy, value_copy); });
    }
}

}   // namespace shell
