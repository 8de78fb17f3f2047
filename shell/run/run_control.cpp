#include "shell/run/run_control.h"

#include "core/batch.h"
#include "core/execute.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "platform/append_file.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "shell/info_text.h"
#include "shell/run/io_log.h"
#include "shell/run/pacer.h"
#include "shell/run/run_report.h"
#include "shell/files/output_plan.h"
#include "shell/run/trace_record.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace shell {

RunControl::RunControl(AppContext& ctx)
    : m_ctx(ctx), m_steps(ctx.services.steps, *this), m_ports(ctx.services.ports),
      m_sequence(ctx.machine, ctx.options, ctx.window_open,
                 StepRunState{state.sim_rate, state.ultimate_refresh, state.step_after_in,
                              state.run_to_next_basic, state.breakpoints},
                 m_steps),
      m_port_io(ctx.machine, ctx.options, ctx.window_open, ctx.port_devices, m_ports, io_log_path(),
                state.io_log_written)
{
    clear_breakpoints();
    m_ctx.machine.hooks = this;
    refresh_obligations();
    connect(&m_ultimate, &QTimer::timeout, this, &RunControl::ultimate_tick);
}

RunControl::~RunControl()
{
    if (m_ctx.machine.hooks == this) {
        m_ctx.machine.hooks = nullptr;
        m_ctx.machine.obligations &=
            ~(core::obligation::after_step | core::obligation::before_step);
    }
}

QString RunControl::log_path() const
{
    return m_ctx.data_folder + QStringLiteral("log.txt");
}

QString RunControl::io_log_path() const
{
    return m_ctx.data_folder + QStringLiteral("io.txt");
}

QStringList RunControl::run_logs() const
{
    QStringList logs;
    if (m_ctx.options.opt_logging) logs << log_path();
    if (m_ctx.options.opt_log_io) logs << io_log_path();
    return logs;
}

void RunControl::yields(int n)
{
    m_ctx.pacer.yield(n);
}

void RunControl::clean()
{
    core::reset_cpu(m_ctx.machine, static_cast<std::uint16_t>(m_ctx.options.start_address));
    const auto& open = m_ctx.window_open;
    if (m_ctx.options.opt_refresh_breakpoints && open[Form::breakpoints]) m_steps.drawlines();
    if (m_ctx.options.opt_refresh_memory) {
        for (Form form : memory_editors)
            if (open[form]) m_steps.memorijaprint(form);
        if (open[Form::ports_editor]) m_steps.ioprint();
    }
    if (m_ctx.services.watch_reset_tracking) m_ctx.services.watch_reset_tracking();
    if (open[Form::watch]) m_steps.refreshwatch();
    ekran();
}

void RunControl::clean1()
{
    core::Machine& m = m_ctx.machine;
    state.start_time = 0;
    m.stop_request = false;
    m.nmi_pending = m.int_pending = m.ei_pending = false;
    m.obligations &= ~core::obligation::ei_waiting;
    state.reset_held = state.reset_pending = false;
    state.io_log_written = false;
    m_port_io.io_log().file = {};
    state.step_after_in = false;
    m.tstates = 0;
}

void RunControl::ekran()
{
    emit panel_changed();
    yields(10);
}

void RunControl::refresh_main_and_watch()
{
    m_sequence.refresh_main_and_watch();
}

void RunControl::clear_breakpoints()
{
    state.breakpoints.fill(empty_breakpoint);
}

void RunControl::start_ultimate_timer()
{
    const double v = platform::round_half_even(
        platform::leading_number(m_ctx.settings.get_setting("Ultimate Timer", "500")));
    // An interval of 0 (or less) leaves the timer stopped, as a zero interval does.
    if (v >= 1) m_ultimate.start(static_cast<int>(std::min(v, 1e9)));
    else m_ultimate.stop();
    state.ultimate_refresh = false;
}

bool RunControl::basic_tracking_valid()
{
    const BasicMap* map = basic_map();
    return m_ctx.options.opt_basic_tracking && map && map->basic_map_valid;
}

void RunControl::show_stepping()
{
    const bool basic = basic_tracking_valid();
    controls.step = controls.step_item = true;
    controls.next_basic_item = controls.run_to_next = basic;
    emit controls_changed();
}

void RunControl::start()
{
    if (state.sim_running) return;
    // The logs replace what a window holds at their names: its unsaved edits are asked
    // about first, and it takes the logs when they were written. What it agreed to holds
    // until Stop hands them over.
    OutputSteps steps;
    steps.plan = [this] {
        OutputPlan plan;
        plan.command = QStringLiteral("The simulation");
        plan.ends_later = true;
        plan.outputs = plan.asked = run_logs();
        // The port log gathers the lines of every run, where a file of its own stands
        // at its name; else the run's first line gives it a new file.
        if (m_ctx.options.opt_log_io && platform::appends_to(byte_path(io_log_path())))
            plan.appended = {io_log_path()};
        return plan;
    };
    steps.run = [this](OutputPlan& plan) {
        m_run_answers = plan.answers;
        start_run();
        return WrittenFiles();
    };
    run_output_plan(*m_ctx.file_holders, m_ctx.dialogs, steps);
}

void RunControl::start_run()
{
    core::Machine& m = m_ctx.machine;
    state.sim_running = true;
    clean();
    clean1();
    core::keep_next(m);
    ekran();
    m.nmi_button_enabled = true;
    m.int_button_enabled = false;
    controls.reset = true;
    controls.start = false;
    controls.stop = true;
    emit controls_changed();
    emit run_started();
    m_ctx.pacer.yield();
    // A Stop or a close served in those redraws has ended the run already.
    if (!state.sim_running) return;
    state.start_time = m_ctx.pacer.seconds_since_midnight() - 0.01;
    if (m_ctx.options.opt_logging && !begin_log()) return;
    m_sequence.basic_marked_line = 0;
    if (m_ctx.services.log_viewer_clean) m_ctx.services.log_viewer_clean();
    if (m_ctx.services.run_state_changed) m_ctx.services.run_state_changed(true);
    if (m_ctx.window_open[Form::basic_editor]) {
        m_steps.prepare_compiler_edit_menu();
        if (basic_tracking_valid()) m_steps.markline(0);
        m_steps.basic_compiler_breakpoints();   // empties, then rebuilds its list
    }
    const bool assembler_open = m_ctx.window_open[Form::assembler_editor];
    if (assembler_open) m_steps.prepare_assembler_edit_menu();
    state.rate_switched = false;
    state.run_to_next_basic = false;
    clear_run_marks();
    if (assembler_open && m_steps.asm_tracking_valid()) m_steps.marks_set_next(m.reg_pc);
    if (assembler_open) m_steps.assembler_breakpoints();   // empties, then rebuilds its list
    if (m_ctx.services.modules_init) m_ctx.services.modules_init();
    if (state.sim_rate == SimRate::step_by_step) {
        show_stepping();
        return;
    }
    if (state.sim_rate == SimRate::ultimate) start_ultimate_timer();
    run_loop();
}

bool RunControl::begin_log()
{
    std::string why;
    if (m_log.open(log_path(), date_time_stamp(), &why)) return true;
    // The old log stays as it was and is not shown as this run's: the run goes on
    // unlogged, told once.
    m_ctx.dialogs.message_box(QStringLiteral("Can not write the file ")
                                  + QDir::toNativeSeparators(log_path()) + QStringLiteral(".\r\n")
                                  + qt_path(why) + QStringLiteral("\r\nThis run is not logged."),
                              platform::MsgStyle::error);
    // A Stop or a close served while the box was open has ended the run already.
    return state.sim_running;
}

void RunControl::clear_run_marks()
{
    if (!m_ctx.window_open[Form::assembler_editor]) return;
    m_steps.marks_clear();
    m_steps.clear_hit_line(1);
    m_steps.clear_hit_line(2);
}

void RunControl::step()
{
    // No step inside an acceptance's redraw: its trace record must show its own state.
    if (!state.sim_running || !controls.step || m_in_loop || m_accepting) return;
    run_loop();
}

void RunControl::set_rate_pacing()
{
    m_ctx.pacer.set_coalescing(m_in_loop && state.sim_rate >= SimRate::extremely_fast);
    refresh_obligations();
}

void RunControl::refresh_obligations()
{
    // Between two ticks at Ultimate a step with nothing to serve calls nothing: the
    // conditions below only change in a command, a tick or a step that sets them.
    core::Machine& m = m_ctx.machine;
    const auto& open = m_ctx.window_open;
    bool needed = state.sim_rate < SimRate::ultimate || state.ultimate_refresh
                  || state.step_after_in || state.run_to_next_basic || m_log.is_open()
                  || m.nmi_pending || m.int_pending;
    // The memory and port editors are left out: at Ultimate they take their
    // snapshot once a frame themselves, as no paint could show a step in between.
    for (Form form : {Form::assembler_editor, Form::breakpoints, Form::basic_editor,
                      Form::log_viewer, Form::watch})
        needed = needed || open[form];
    for (int b : state.breakpoints) needed = needed || b != empty_breakpoint;
    m_module_count = 0;
    for (int slot = 1; slot <= 5; ++slot)
        if (m_steps.module_present(slot)) m_module_slots[m_module_count++] = slot;
    // With nothing else to serve after a step, objectrefresh is the step's last and only
    // call, so the batches below make it without the rest of the step sequence.
    m_modules_only = m_module_count > 0 && !needed;
    if (needed) m.obligations |= core::obligation::after_step;
    else m.obligations &= ~core::obligation::after_step;
    if (open[Form::assembler_editor]) m.obligations |= core::obligation::before_step;
    else m.obligations &= ~core::obligation::before_step;
    if (m_ctx.services.ports.any() || m_ctx.options.opt_log_io)
        m.obligations |= core::obligation::ports;
    else m.obligations &= ~core::obligation::ports;
}

void RunControl::refresh_modules()
{
    core::Machine& m = m_ctx.machine;
    m.obligations |= core::obligation::in_step;   // requests made now wait for the step's end
    for (int i = 0; i < m_module_count; ++i) {
        try {
            m_steps.objectrefresh(m_module_slots[static_cast<std::size_t>(i)]);
        } catch (...) {
        }
    }
    m.obligations &= ~core::obligation::in_step;
}

void RunControl::run_loop()
{
    if (m_in_loop) return;   // the loop already going reads the new state
    core::Machine& m = m_ctx.machine;
    m_in_loop = true;
    auto stops = [&] {
        return state.sim_rate == SimRate::step_by_step || m.stop_request || state.reset_held;
    };
    auto pause = [&](int slices) {
        for (int i = 0; i < slices; ++i) {
            m_ctx.pacer.pause_slice();
            if (stops()) break;
        }
    };
    set_rate_pacing();
    std::uint64_t seen = m_ctx.pacer.dispatches();
    do {
        if (state.sim_rate >= SimRate::extremely_fast
            && (m.obligations & core::obligation::after_step) == 0) {
            // Nothing follows single steps: run them as batches, with the ten yields
            // of each step counted at once. A step the batch leaves to the step (an
            // EI to apply, a hook before the instruction, port hooks) runs on its own.
            // A batch is some tens of microseconds, far below the time between two
            // event dispatches.
            constexpr std::int64_t batch_steps = 16384;
            std::int64_t steps = 0;
            do {
                if (m_modules_only) {
                    // The modules' objectrefresh follows every instruction: the batch
                    // calls them after each of its steps; a step it leaves (a port
                    // instruction, the step after an EI) is single, with the same
                    // calls. Shorter runs, as a module may be slow.
                    constexpr std::int64_t module_steps = 64;
                    m_in_module_batch = true;
                    const std::int64_t ran =
                        m_steps.objectrefresh_batch(m, core::BatchLimits{module_steps - steps});
                    m_in_module_batch = false;
                    if (ran == 0) {
                        core::execute_instruction(m);
                        refresh_modules();
                    }
                    steps += ran == 0 ? 1 : ran;
                    if (steps >= module_steps) break;
                    continue;
                }
                const std::int64_t ran = core::run_batch(m, {batch_steps - steps});
                if (ran == 0) core::execute_instruction(m);
                steps += ran == 0 ? 1 : ran;
            } while (steps < batch_steps && !stops()
                     && (m.obligations & core::obligation::after_step) == 0);
            m_ctx.pacer.yield(static_cast<int>(10 * steps));
        } else if (state.sim_rate == SimRate::ultimate && !m_log.is_open()
                   && m_sequence.tools_only()) {
            // Only the debug tools, the code tracking and the breakpoints follow
            // each step: runs of steps with their calls made straight, the yields
            // counted per run. Longer runs than the plain batches', as each ends
            // with the windows' calls.
            const std::int64_t steps = m_sequence.run_tool_steps(65536);
            m_ctx.pacer.yield(static_cast<int>(10 * steps));
        } else if (state.sim_rate >= SimRate::extremely_fast) {
            core::execute_instruction(m);
            m_ctx.pacer.yield(10);   // no pause between the two groups of five yields
        } else {
            core::execute_instruction(m);
            yields(5);
            if (state.sim_rate == SimRate::slow) pause(140);
            if (state.sim_rate == SimRate::normal) pause(24);
            if (state.sim_rate == SimRate::fast) pause(5);
            yields(5);
        }
        if (m_ctx.pacer.dispatches() != seen) {   // commands may have run
            seen = m_ctx.pacer.dispatches();
            refresh_obligations();
        }
    } while (!stops());
    m_in_loop = false;
    set_rate_pacing();
    refresh_main_and_watch();
    // Stepping on: a press that came after the step's own check is served now, as a
    // press between two steps is, not at the next step.
    if (state.sim_running && state.sim_rate == SimRate::step_by_step && !m.stop_request
        && !state.reset_held) {
        if (m.nmi_pending) accept_nmi();
        if (m.int_pending) accept_int();
    }
    if (m.stop_request) stop();
    if (state.reset_held && state.sim_running) {
        clean();
        m.nmi_button_enabled = m.int_button_enabled = false;
        emit controls_changed();
        if (state.reset_pending) clickreset();
    }
}

void RunControl::select_rate(SimRate rate)
{
    if (rate >= SimRate::normal) state.rate_switched = false;
    state.sim_rate = rate;
    emit rate_checked(rate);
    rate_changed(false);
}

void RunControl::rate_changed(bool switched)
{
    if (switched) state.rate_switched = true;
    m_ctx.settings.save_setting("Simulation Rate", std::to_string(rate_number(state.sim_rate)));
    set_rate_pacing();
    if (!controls.stop) return;
    if (state.sim_rate == SimRate::ultimate) start_ultimate_timer();
    if (state.sim_rate == SimRate::step_by_step) show_stepping();
    if (state.sim_rate != SimRate::step_by_step && controls.step) {
        controls.step = controls.step_item = controls.next_basic_item = false;
        controls.run_to_next = false;
        emit controls_changed();
        run_loop();
    }
}

void RunControl::run_to_next_basic_statement()
{
    if (m_ctx.settings.get_setting_long("Run To Next BASIC Statement Simulation Rate Info", 0)
        == 0) {
        m_ctx.dialogs.message_box(
            QStringLiteral("Be sure to customize this command performace using the 'Run To Next "
                           "BASIC Statement Simulation Rate' option (Options menu)."),
            platform::MsgStyle::information);
        m_ctx.settings.save_setting_long("Run To Next BASIC Statement Simulation Rate Info", 1);
    }
    state.run_to_next_basic = true;
    const int n = m_ctx.options.next_basic_rate;
    if (n < 0 || n >= static_cast<int>(next_basic_rates.size())) return;
    state.rate_switched = false;
    state.sim_rate = next_basic_rates[static_cast<std::size_t>(n)];
    emit rate_checked(state.sim_rate);
    rate_changed(true);
}

void RunControl::basic_tracking_switched()
{
    if (!m_ctx.window_open[Form::basic_editor]) return;
    m_steps.prepare_compiler_edit_menu();
    if (state.sim_running && basic_tracking_valid()) m_steps.markline(m_sequence.basic_marked_line);
    else m_steps.unmarklines();
}

void RunControl::request_step_after_in()
{
    state.step_after_in = true;
    m_ctx.machine.obligations |= core::obligation::after_step;
}

void RunControl::ultimate_tick()
{
    state.ultimate_refresh = true;
    m_ctx.machine.obligations |= core::obligation::after_step;
}

void RunControl::stop()
{
    if (!state.sim_running) return;
    if (m_in_loop) {
        // The loop ends after its pass and comes back here; a second Stop meanwhile
        // changes nothing.
        m_ctx.machine.stop_request = true;
        return;
    }
    stop_second_phase();
}

void RunControl::stop_second_phase()
{
    core::Machine& m = m_ctx.machine;
    state.sim_running = false;
    if (m_ctx.services.run_state_changed) m_ctx.services.run_state_changed(false);
    if (m_ctx.window_open[Form::basic_editor]) m_steps.prepare_compiler_edit_menu();
    if (m_ctx.window_open[Form::assembler_editor]) m_steps.prepare_assembler_edit_menu();
    state.elapsed = elapsed_seconds(state.start_time, m_ctx.pacer.seconds_since_midnight());
    m.nmi_button_enabled = m.int_button_enabled = false;
    controls = RunControls{};
    emit controls_changed();
    const QString clock = QString::fromStdString(clock_text(m.clock_mhz));
    // Only a log this run began is shown: an old one left in place is no record of it.
    const bool logged = m_log.is_open();
    const platform::HeldFile log_file = m_log.file();
    if (logged) {
        m_log.write_line(QStringLiteral("Simulation stopped at ") + date_time_stamp()
                         + QLatin1Char('.'));
        m_log.write_line(elapsed_text(state.elapsed) + QStringLiteral(" seconds elapsed."));
        m_log.write_line(duration_line(m.clock_cycles, m.clock_mhz, clock));
        m_log.close();
    }
    if (m_ctx.options.opt_log_io && state.io_log_written) {
        append_io("");
        append_io("");
    }
    // A window holding a log takes the file the run wrote, where one walk of its name
    // reaches it now (the run wrote it line by line), and only while it is that file.
    // Then what the windows agreed to at Start holds no longer.
    const AnswerToken answers = std::exchange(m_run_answers, 0);
    IoLogRun& io = m_port_io.io_log();
    const std::pair<QString, platform::HeldFile> logs[] = {{log_path(), log_file},
                                                           {io_log_path(), io.file}};
    for (const auto& [path, file] : logs)
        if (file)
            hand_over(*m_ctx.file_holders, {path, file},
                      platform::reach(byte_path(path), platform::LastPart::keep), answers);
    io.file = {};   // the run's port log is handed over: nothing of it stays
    m_ctx.file_holders->command_ended(answers);
    if (QString& told = io.told; !told.isEmpty()) {
        m_ctx.dialogs.message_box(told, platform::MsgStyle::information);
        told.clear();
    }
    const QString report =
        run_report(m.instruction_count, state.elapsed, m.clock_cycles, m.clock_mhz, clock);
    if (m_ctx.options.opt_confirmations)
        m_ctx.dialogs.message_box(report, platform::MsgStyle::plain);
    else m_ctx.dialogs.popup(m_ctx.main_window, report);
    if (logged && m_ctx.services.show_text_file) m_ctx.services.show_text_file(log_path());
    m_ultimate.stop();
    if (state.rate_switched) {
        state.rate_switched = false;
        select_rate(SimRate::step_by_step);
    }
    emit run_ended();
}

void RunControl::append_io(const char* line)
{
    append_io_line(io_log_path(), line, &m_port_io.io_log());
}

void RunControl::before_instruction(core::Machine&)
{
    m_sequence.before_instruction();
}

void RunControl::after_instruction(core::Machine&)
{
    m_sequence.after_instruction();
}

std::uint8_t RunControl::port_read(core::Machine&, std::uint8_t port)
{
    return m_port_io.io_read(port);
}

void RunControl::port_write(core::Machine&, std::uint8_t port, std::uint8_t value)
{
    m_port_io.io_write(port, value);
}

const BasicMap* RunControl::basic_map()
{
    return m_ctx.services.basic_map ? m_ctx.services.basic_map() : nullptr;
}

}   // namespace shell
