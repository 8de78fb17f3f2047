/*
 * Implements the server's methods over the shared machine in AppContext and over RunControl, and
 * dispatches late-bound calls by dispatch id. A name maps to its index in server_method_names,
 * offset by server_dispid_base. invoke checks the index and the argument count, calls the method
 * and wraps the result as a number, a text or nothing. Writes refresh open memory editors, the
 * devices window and the ports editor as the options allow, and the three interrupt methods act
 * only while the run state enables them.
 */
#include "views/server.h"

#include "core/machine.h"
#include "disasm/step_text.h"
#include "shell/app_context.h"
#include "shell/info_text.h"
#include "shell/run/run_control.h"
#include "views/ports_editor_model.h"

#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace views {
namespace {

// The enumerators follow server_method_names in order, so each one equals its name's index: m_geta
// to m_getl1 are 11 to 32, the range get_register serves.
enum Method : int {
    m_getmem,
    m_setmem,
    m_getio,
    m_setio,
    m_z80nmi,
    m_z80int,
    m_z80reset,
    m_gethalt,
    m_getinst,
    m_getcrystal,
    m_getclockcycles,
    m_geta,
    m_getf,
    m_getb,
    m_getc,
    m_getd,
    m_gete,
    m_geth,
    m_getl,
    m_getix,
    m_getiy,
    m_getsp,
    m_getpc,
    m_geti,
    m_getr,
    m_geta1,
    m_getf1,
    m_getb1,
    m_getc1,
    m_getd1,
    m_gete1,
    m_geth1,
    m_getl1,
};

bool same_ascii_ignoring_case(std::string_view a, std::string_view b)
{
    // The four-iterator std::equal also requires equal lengths. Only A-Z are folded, so "GetMem"
    // matches "getmem" but bytes outside ASCII letters must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Every other method takes no arguments, and invoke refuses any call whose argument count differs
// from this.
int argument_count(int method)
{
    switch (method) {
    case m_getmem:
    case m_getio: return 1;
    case m_setmem:
    case m_setio: return 2;
    default: return 0;
    }
}

}   // namespace

int server_dispid(std::string_view name)
{
    // Linear search in table order; the first name that matches gives the id.
    for (std::size_t k = 0; k < server_method_names.size(); ++k)
        if (same_ascii_ignoring_case(name, server_method_names[k]))
            return server_dispid_base + static_cast<int>(k);
    return -1;
}

std::int32_t Server::getmem(std::int32_t address) const
{
    // An address outside 0-0xFFFF reads as -1, which no stored byte can be, so a caller can tell a
    // bad address from a value.
    if (address < 0 || address > 0xFFFF) return -1;
    return m_ctx.machine.memory[static_cast<std::size_t>(address)];
}

void Server::setmem(std::int32_t address, std::int32_t vl)
{
    // A bad address or a value outside 0-255 drops the write without any report.
    if (address < 0 || address > 0xFFFF || vl < 0 || vl > 255) return;
    m_ctx.machine.memory[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(vl);
    shell::StepCalls* views = m_ctx.services.steps.views;
    // Memory editors are redrawn only when opt_refresh_memory is set and step views exist, and
    // then only the open ones in shell::memory_editors.
    if (!m_ctx.options.opt_refresh_memory || !views) return;
    for (shell::Form form : shell::memory_editors)
        if (m_ctx.window_open[form]) views->memorijaprint(form);
}

std::int32_t Server::getio(std::int32_t address) const
{
    if (address < 0 || address > 255) return -1;
    std::int32_t v = m_ctx.machine.io_ports[static_cast<std::size_t>(address)];
    // An output device that is on and bound to this port overrides the array value. If several
    // match, the last one in devices wins.
    for (const shell::LedDevice& d : m_ctx.port_devices.devices)
        if (d.on && !d.input && d.port == address) v = d.value;
    return v;
}

void Server::setio(std::int32_t address, std::int32_t vl)
{
    if (address < 0 || address > 255 || vl < 0 || vl > 255) return;
    // enter_port_value also updates input devices on the same port and returns their numbers for
    // the redraw below.
    const std::vector<int> changed =
        enter_port_value(m_ctx.machine.io_ports, m_ctx.port_devices,
                         static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(vl));
    shell::PortCalls* devices = m_ctx.services.ports.devices;
    if (devices && m_ctx.window_open[shell::Form::devices])
        for (int n : changed) devices->refresh_device(n);
    shell::PortCalls* editor = m_ctx.services.ports.ports_editor;
    // The ports editor is repainted only under opt_refresh_memory, the same option that governs
    // the memory editors.
    if (editor && m_ctx.options.opt_refresh_memory && m_ctx.window_open[shell::Form::ports_editor])
        editor->ioprint();
}

void Server::z80nmi()
{
    // The request is dropped when the simulation is not running or the NMI button is disabled.
    if (m_run.state.sim_running && m_ctx.machine.nmi_button_enabled) m_run.nmi_click();
}

void Server::z80int()
{
    if (m_run.state.sim_running && m_ctx.machine.int_button_enabled) m_run.int_click();
}

bool Server::reset_enabled() const
{
    return m_run.state.sim_running && m_run.controls.reset;
}

void Server::z80reset()
{
    if (!reset_enabled()) return;
    // Inside a run loop clickreset is called at once. Otherwise the reset is posted to the event
    // loop.
    if (m_run.loop_running()) {
        m_run.clickreset();
        return;
    }
    // std::exchange sets the flag and returns its old value, so a call made while a reset is
    // already posted returns here.
    if (std::exchange(m_reset_posted, true)) return;
    // The timer's context is m_timers, so a pending call is dropped if the Server goes first.
    // Enablement is checked again because the run state may change before the call runs.
    QTimer::singleShot(0, &m_timers, [this] {
        m_reset_posted = false;
        if (reset_enabled()) m_run.clickreset();
    });
}

std::int32_t Server::gethalt() const
{
    return m_ctx.machine.halted ? 1 : 0;
}

std::string Server::getinst() const
{
    return disasm::last_instruction(m_ctx.machine);
}

std::string Server::getcrystal() const
{
    std::string t = shell::clock_text(m_ctx.machine.clock_mhz);
    // A text shorter than three characters gives an empty string, not an out-of-range substr.
    return t.substr(0, t.size() >= 3 ? t.size() - 3 : 0);   // without "MHz"
}

std::int32_t Server::getclockcycles() const
{
    // The low 32 bits: the count passes a Long within seconds at Ultimate, and a module
    // pacing itself by differences needs them to go on counting.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_ctx.machine.clock_cycles));
}

std::int32_t Server::get_register(int method) const
{
    const core::Machine& m = m_ctx.machine;
    switch (method) {
    case m_geta: return m.reg_a;
    case m_getf: return m.f;
    case m_getb: return m.reg_b;
    case m_getc: return m.reg_c;
    case m_getd: return m.reg_d;
    case m_gete: return m.reg_e;
    case m_geth: return m.reg_h;
    case m_getl: return m.reg_l;
    case m_getix: return m.reg_ix;
    case m_getiy: return m.reg_iy;
    case m_getsp: return m.reg_sp;
    case m_getpc: return m.reg_pc;
    case m_geti: return m.reg_i;
    case m_getr: return m.reg_r;
    case m_geta1: return m.alt_a;
    case m_getf1: return m.alt_f;
    case m_getb1: return m.alt_b;
    case m_getc1: return m.alt_c;
    case m_getd1: return m.alt_d;
    case m_gete1: return m.alt_e;
    case m_geth1: return m.alt_h;
    case m_getl1: return m.alt_l;
    default: return -1;
    }
}

ServerAnswer Server::invoke(int dispid, std::span<const std::int32_t> args)
{
    using Kind = ServerAnswer::Kind;
    // For example, server_dispid_base + 3 gives method 3, setio, which then needs exactly two
    // arguments.
    const int method = dispid - server_dispid_base;
    if (method < 0 || method >= static_cast<int>(server_method_names.size()))
        return {Kind::unknown_method, 0, {}};
    if (static_cast<int>(args.size()) != argument_count(method))
        return {Kind::bad_arguments, 0, {}};
    // A text answer also carries its length in number, so a caller that sizes a buffer sees the
    // full length.
    auto number = [](std::int32_t v) { return ServerAnswer{Kind::number, v, {}}; };
    auto text = [](std::string t) {
        const auto n = static_cast<std::int32_t>(t.size());
        return ServerAnswer{Kind::text, n, std::move(t)};
    };
    switch (method) {
    case m_getmem: return number(getmem(args[0]));
    // Void methods answer Kind::none with number 0.
    case m_setmem: setmem(args[0], args[1]); return {};
    case m_getio: return number(getio(args[0]));
    case m_setio: setio(args[0], args[1]); return {};
    case m_z80nmi: z80nmi(); return {};
    case m_z80int: z80int(); return {};
    case m_z80reset: z80reset(); return {};
    case m_gethalt: return number(gethalt());
    case m_getinst: return text(getinst());
    case m_getcrystal: return text(getcrystal());
    case m_getclockcycles: return number(getclockcycles());
    // Only indices 11 to 32 get here, since every lower index has its own case and the range check
    // refused higher ones.
    default: return number(get_register(method));
    }
}

}   // namespace views
