#pragma once

#include "shell/form.h"
#include "shell/run/io_log.h"
#include "shell/run/output_tail.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace core {
struct Machine;
}   // namespace core

// Port input and output of the IN and OUT instructions: the external modules, the
// port array, the LED port devices, the two terminals, the IN prompt, the port
// editor's redraw and io.txt, asked in a fixed order.
namespace shell {

struct Options;

struct LedDevice {
    bool on = false;
    bool input = false;   // an IN device supplies `value`; an OUT device receives it
    int port = 0;
    int value = 0;
    int oneshot = -1;   // a byte for the next IN only, -1 for none
};

// The state of the peripheral devices window, shared with it.
struct PortDevices {
    std::array<LedDevice, 4> devices{};
    bool outterm_on = false;
    int outterm_port = 0;
    OutputTail outterm_text;
    bool interm_on = false;
    int interm_port = 0;
    std::string interm_queue;   // one character per byte, first read first
    std::string interm_kinds;   // one character per queued byte: how it was typed
};

// What the port operations call outside themselves. Every default does nothing:
// no module, no window, a prompt that answers 0.
class PortCalls {
public:
    virtual ~PortCalls() = default;
    // Slots 1 to 5: present when its ProgID is not "OFF".
    virtual bool module_present(int /*slot*/) { return false; }
    virtual void readio(int /*slot*/, int& /*port*/, int& /*data*/) {}
    virtual void writeio(int /*slot*/, int& /*port*/, int& /*value*/) {}
    virtual void refresh_oneshot() {}           // the devices window's one-shot displays
    virtual void refresh_device(int /*n*/) {}   // device 1 to 4
    virtual void refresh_output_terminal() {}
    virtual void refresh_input_queue() {}
    virtual void ioprint() {}   // the I/O ports editor
    // The modal IN prompt with its two labels; returns the entered byte (0 when
    // it was closed without a valid entry), or -1 where there is no prompt: the
    // port then keeps its value.
    virtual int in_prompt(const std::string& /*label1*/, const std::string& /*label2*/)
    {
        return -1;
    }
    virtual std::string log_stamp();   // date and time of an io.txt line
};

class PortIo {
public:
    // io_log_written is set true whenever a line goes to io.txt; Stop and RESET
    // read and clear it.
    PortIo(core::Machine& m, const Options& options, const WindowOpen& window_open,
           PortDevices& devices, PortCalls& calls, QString io_log_path, bool& io_log_written)
        : m_m(m), m_options(options), m_window_open(window_open), m_devices(devices),
          m_calls(calls), m_io_log_path(std::move(io_log_path)), m_io_log_written(io_log_written)
    {
    }

    // What io.txt's writes did this run: the file they went to, and what they have to
    // tell once (IoLogRun). The run control hands the file over and tells it when the run
    // ends.
    IoLogRun& io_log() { return m_io_log; }

    // The byte an input instruction receives from port (0-255).
    std::uint8_t io_read(std::uint8_t port);
    // Delivers the byte an output instruction sends.
    void io_write(std::uint8_t port, std::uint8_t value);

private:
    int ask_modules(std::uint8_t port);
    void log(const std::string& data);
    void redraw_ports_editor();

    core::Machine& m_m;
    const Options& m_options;
    const WindowOpen& m_window_open;
    PortDevices& m_devices;
    PortCalls& m_calls;
    QString m_io_log_path;
    bool& m_io_log_written;
    IoLogRun m_io_log;
};

}   // namespace shell
