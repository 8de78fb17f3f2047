#pragma once

#include "core/batch.h"
#include "shell/run/port_io.h"
#include "shell/run/step_sequence.h"

// Who answers which of the step's and the port instructions' calls. Each owner
// overrides only its own calls and joins by setting its place in the routes; an
// empty place is a window or module that is not there.
namespace shell {

struct StepRoutes {
    StepCalls* asm_editor = nullptr;     // tracking marks and source breakpoints
    StepCalls* basic_editor = nullptr;   // statement mark and source breakpoints
    StepCalls* views = nullptr;          // memory and port editors
    StepCalls* debug = nullptr;          // breakpoints manager, watch window, log viewer
    StepCalls* modules = nullptr;        // external module slots
};

struct PortRoutes {
    PortCalls* devices = nullptr;   // LED devices, terminals and the IN prompt
    PortCalls* modules = nullptr;
    PortCalls* ports_editor = nullptr;
    bool any() const { return devices || modules || ports_editor; }
};

// The step's calls: the run control's own go to `run`, the others to the owner in
// the routes at the moment of the call.
class StepRouter final : public StepCalls {
public:
    StepRouter(const StepRoutes& routes, StepCalls& run) : m_routes(routes), m_run(run) {}

    bool asm_tracking_valid() override { return asm_editor().asm_tracking_valid(); }
    int asm_line_of_address(std::uint16_t a) override
    {
        return asm_editor().asm_line_of_address(a);
    }
    int asm_row_of_address(std::uint16_t a) override { return asm_editor().asm_row_of_address(a); }
    std::span<const int> asm_break_addrs() override { return asm_editor().asm_break_addrs(); }
    void marks_set(std::uint16_t a) override { asm_editor().marks_set(a); }
    void marks_set_next(std::uint16_t a) override { asm_editor().marks_set_next(a); }
    int hit_line(int pane) override { return asm_editor().hit_line(pane); }
    void clear_hit_line(int pane) override { asm_editor().clear_hit_line(pane); }
    void scroll_to_line(int pane, int line) override { asm_editor().scroll_to_line(pane, line); }
    void show_hit_line(int pane, int line) override { asm_editor().show_hit_line(pane, line); }
    void prepare_assembler_edit_menu() override { asm_editor().prepare_assembler_edit_menu(); }
    const std::uint8_t* asm_tracking_stops() override { return asm_editor().asm_tracking_stops(); }
    void marks_clear() override { asm_editor().marks_clear(); }
    void assembler_breakpoints() override { asm_editor().assembler_breakpoints(); }

    // Called after every step while their windows are open: straight to the owner.
    void drawlines() override
    {
        if (m_routes.debug) m_routes.debug->drawlines();
    }
    const std::uint8_t* drawlines_stops() override
    {
        return m_routes.debug ? m_routes.debug->drawlines_stops() : core::no_address.data();
    }
    const std::uint8_t* watch_write_marks() override
    {
        return m_routes.debug ? m_routes.debug->watch_write_marks() : core::no_address.data();
    }
    void watch_writes(std::span<const std::uint16_t> addresses) override
    {
        if (m_routes.debug) m_routes.debug->watch_writes(addresses);
    }
    void refreshwatch() override { debug().refreshwatch(); }
    void watchvariableswriteaccess() override
    {
        if (m_routes.debug) m_routes.debug->watchvariableswriteaccess();
    }
    void logadd(const std::string& record) override { debug().logadd(record); }
    void logadd_step(const core::Machine& m) override
    {
        if (m_routes.debug) m_routes.debug->logadd_step(m);
    }
    bool logadd_wanted() override
    {
        return m_routes.debug ? m_routes.debug->logadd_wanted() : m_none.logadd_wanted();
    }
    void memorijaprint(Form form) override { views().memorijaprint(form); }
    void ioprint() override { views().ioprint(); }

    std::span<const int> basic_break_addrs() override { return basic().basic_break_addrs(); }
    void markline(int line) override { basic().markline(line); }
    void prepare_compiler_edit_menu() override { basic().prepare_compiler_edit_menu(); }
    void basic_compiler_breakpoints() override { basic().basic_compiler_breakpoints(); }
    void unmarklines() override { basic().unmarklines(); }
    bool module_present(int slot) override { return modules().module_present(slot); }
    void objectrefresh(int slot) override { modules().objectrefresh(slot); }
    std::int64_t objectrefresh_batch(core::Machine& m, core::BatchLimits limits) override
    {
        return modules().objectrefresh_batch(m, limits);
    }
    bool any_module_present() override
    {
        return m_routes.modules != nullptr && m_routes.modules->any_module_present();
    }

    void ekran() override { m_run.ekran(); }
    void log_write(const std::string& record) override { m_run.log_write(record); }
    void accept_nmi() override { m_run.accept_nmi(); }
    void accept_int() override { m_run.accept_int(); }
    void switch_to_step_by_step() override { m_run.switch_to_step_by_step(); }
    const BasicMap* basic_map() override { return m_run.basic_map(); }

private:
    StepCalls& owner(StepCalls* p) { return p ? *p : m_none; }
    StepCalls& asm_editor() { return owner(m_routes.asm_editor); }
    StepCalls& basic() { return owner(m_routes.basic_editor); }
    StepCalls& views() { return owner(m_routes.views); }
    StepCalls& debug() { return owner(m_routes.debug); }
    StepCalls& modules() { return owner(m_routes.modules); }

    const StepRoutes& m_routes;
    StepCalls& m_run;
    StepCalls m_none;
};

// The port instructions' calls. With no devices there is no IN prompt: the port
// keeps its value.
class PortRouter final : public PortCalls {
public:
    explicit PortRouter(const PortRoutes& routes) : m_routes(routes) {}

    bool module_present(int slot) override { return modules().module_present(slot); }
    void readio(int slot, int& port, int& data) override { modules().readio(slot, port, data); }
    void writeio(int slot, int& port, int& value) override { modules().writeio(slot, port, value); }
    void refresh_oneshot() override { devices().refresh_oneshot(); }
    void refresh_device(int n) override { devices().refresh_device(n); }
    void refresh_output_terminal() override { devices().refresh_output_terminal(); }
    void refresh_input_queue() override { devices().refresh_input_queue(); }
    int in_prompt(const std::string& l1, const std::string& l2) override
    {
        return devices().in_prompt(l1, l2);
    }
    void ioprint() override { owner(m_routes.ports_editor).ioprint(); }

private:
    PortCalls& owner(PortCalls* p) { return p ? *p : m_none; }
    PortCalls& devices() { return owner(m_routes.devices); }
    PortCalls& modules() { return owner(m_routes.modules); }

    const PortRoutes& m_routes;
    PortCalls m_none;
};

}   // namespace shell
