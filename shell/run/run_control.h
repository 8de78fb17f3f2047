#pragma once

#include "core/step_hooks.h"
#include "shell/app_context.h"
#include "shell/run/call_routes.h"
#include "shell/run/port_io.h"
#include "shell/run/sim_rate.h"
#include "shell/run/simulation_log.h"
#include "shell/run/step_sequence.h"

#include <QObject>
#include <QTimer>
#include <array>

namespace shell {

inline constexpr int empty_breakpoint = 100000000;

// Run-control state read by the loop, the step and the windows.
struct RunState {
    bool sim_running = false;
    SimRate sim_rate = SimRate::fast;
    bool reset_held = false;
    bool reset_pending = false;
    bool ultimate_refresh = false;
    bool run_to_next_basic = false;
    // Run To Next BASIC Statement switched the rate: the run ends in Step By Step.
    bool rate_switched = false;
    double start_time = 0;   // seconds since midnight at Start, less 0.01
    double elapsed = 0;      // of the last run
    bool step_after_in = false;
    bool io_log_written = false;
    std::array<int, 10> breakpoints{};
};

// Enabled and visible states of the run commands; the NMI and INT buttons' states
// live in the machine, where the core keeps them in step.
struct RunControls {
    bool start = true, step = false, stop = false, run_to_next = false;
    bool step_item = false, next_basic_item = false;   // menu-bar items shown while stepping
    bool reset = false;
};

// Start, Step, Stop, the six rates, the run loop, NMI, INT and RESET. The loop runs
// inside the handler that started it and yields through the Pacer; commands that
// arrive in those yields only change the state the loop reads, so there is never
// more than one loop and one end of run.
class RunControl : public QObject, private core::StepHooks, private StepCalls {
    Q_OBJECT
public:
    explicit RunControl(AppContext& ctx);
    ~RunControl() override;

    RunState state;
    RunControls controls;

    // CPU reset with the view redraws, run-control block cleared, panel redraw.
    void clean();
    void clean1();
    void ekran() override;
    void refresh_main_and_watch();
    void clear_breakpoints();

    void start();
    void step();
    void stop();
    void select_rate(SimRate rate);
    void run_to_next_basic_statement();
    void ultimate_tick();

    void nmi_click();
    void int_click();
    void reset_press();
    void reset_release();
    void clickreset();

    // "Basic Program Tracking" was switched: the BASIC editor's step items follow,
    // and during a run its last tracked line is marked again, else its marks go.
    void basic_tracking_switched();

    // The IN prompt's request to switch to Step By Step after the current step.
    void request_step_after_in();

    // The assembler editor's marks of a run (executed and next line, the reached
    // breakpoint's line) go: a new run or a newly loaded program starts without them.
    void clear_run_marks();

    bool loop_running() const { return m_in_loop; }
    // A window opened or closed, or a route changed: the step learns what to serve.
    void routes_changed() { refresh_obligations(); }
    QString log_path() const;
    QString io_log_path() const;

signals:
    void controls_changed();
    void panel_changed();
    void rate_checked(shell::SimRate rate);
    void run_started();   // the RESET button takes the focus
    void run_ended();

private:
    // The step's calls out.
    void before_instruction(core::Machine& m) override;
    void after_instruction(core::Machine& m) override;
    std::uint8_t port_read(core::Machine& m, std::uint8_t port) override;
    void port_write(core::Machine& m, std::uint8_t port, std::uint8_t value) override;

    // What the step sequence asks of the run control; the router sends the rest to
    // the windows, editors and modules.
    void accept_nmi() override;
    void accept_int() override;
    void end_acceptance(bool was_accepting);
    void switch_to_step_by_step() override { select_rate(SimRate::step_by_step); }
    void log_write(const std::string& record) override { m_log.write_line(record); }
    const BasicMap* basic_map() override;

    void run_loop();
    void rate_changed(bool switched);
    void show_stepping();
    bool basic_tracking_valid();
    void start_ultimate_timer();
    // Start once the windows holding a log it writes were asked.
    void start_run();
    // Begins log.txt for the run; one that cannot be begun is told once and the old
    // file left as it was. False when the run ended while that was told.
    bool begin_log();
    // The logs the run writes, log.txt and io.txt, as their options have them.
    QStringList run_logs() const;
    void reset_completion();
    void append_io(const char* line);
    void stop_second_phase();
    int ask_int_vector();
    int ask_restart();
    void yields(int n);
    void set_rate_pacing();
    void refresh_obligations();
    void refresh_modules();

    AppContext& m_ctx;
    StepRouter m_steps;
    PortRouter m_ports;
    StepSequence m_sequence;
    SimulationLog m_log;
    PortIo m_port_io;   // built once; reads the routes at each IN and OUT
    QTimer m_ultimate;
    AnswerToken m_run_answers = 0;   // Start's: the windows' answers, until Stop
    bool m_in_loop = false;
    bool m_accepting = false;       // an NMI or INT acceptance outside the loop is under way
    bool m_asking_int = false;      // the INT prompt is open
    bool m_nmi_after_int = false;   // an NMI asked for meanwhile
    // Only the external modules follow each step: the loop's batches call them itself,
    // on the slots present when the obligations were last worked out.
    bool m_modules_only = false;
    std::array<int, 5> m_module_slots{};
    int m_module_count = 0;
    bool m_in_module_batch = false;
};

}   // namespace shell
