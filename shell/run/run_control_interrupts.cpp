// NMI, INT and RESET of the run control.
#include "core/interrupts.h"
#include "core/hex_text.h"
#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"

#include <utility>

namespace shell {

void RunControl::nmi_click()
{
    core::Machine& m = m_ctx.machine;
    if (!state.sim_running || !m.nmi_button_enabled) return;
    if (m_asking_int) {
        // An automation call during the INT prompt: served once that INT is over,
        // never in the middle of its acceptance.
        m_nmi_after_int = true;
        return;
    }
    if (m_in_loop) {
        // Served by the step after the current instruction; a second press meanwhile
        // is the same request.
        m.nmi_pending = true;
        m.obligations |= core::obligation::after_step;
        return;
    }
    accept_nmi();
}

void RunControl::int_click()
{
    core::Machine& m = m_ctx.machine;
    if (!state.sim_running || !m.int_button_enabled) return;
    if (m_in_loop) {
        m.int_pending = true;
        m.obligations |= core::obligation::after_step;
        return;
    }
    accept_int();
}

void RunControl::accept_nmi()
{
    const bool was_accepting = std::exchange(m_accepting, true);
    core::accept_nmi(m_ctx.machine);
    emit controls_changed();
    ekran();
    m_sequence.write_trace();
    end_acceptance(was_accepting);
}

void RunControl::end_acceptance(bool was_accepting)
{
    m_accepting = was_accepting;
    // A RESET released during the acceptance's redraw is carried out now.
    if (!m_accepting && !m_in_loop && state.reset_pending) clickreset();
}

int RunControl::ask_int_vector()
{
    const QString prompt = QStringLiteral(
        "Enter the 8-bit vector supplied by the peripheral device:\r\n"
        "(it must be an even value in the range [00-FF])");
    QString wrong;
    for (;;) {
        // A refused or cancelled prompt ends the request instead of asking for ever.
        if (m_ctx.dialogs.busy()) return -1;
        QString answer = m_ctx.dialogs.input_box(wrong + prompt, QString());
        if (m_ctx.dialogs.input_cancelled()) return -1;
        if (answer.size() == 1) answer.prepend(QLatin1Char('0'));
        const int v = core::hex2_value(answer.toUpper().toStdString());
        if (!answer.isEmpty() && v >= 0 && v % 2 == 0) return v;
        wrong = QStringLiteral("Wrong entry.\r\n");
    }
}

int RunControl::ask_restart()
{
    const QString prompt = QStringLiteral(
        "Enter the choice of instruction supplied by the peripheral device:\r\n"
        "1 - RST 00H\r\n2 - RST 08H\r\n3 - RST 10H\r\n4 - RST 18H\r\n"
        "5 - RST 20H\r\n6 - RST 28H\r\n7 - RST 30H\r\n8 - RST 38H");
    QString wrong;
    for (;;) {
        if (m_ctx.dialogs.busy()) return -1;
        const QString answer = m_ctx.dialogs.input_box(wrong + prompt, QString());
        if (m_ctx.dialogs.input_cancelled()) return -1;
        const double n =
            platform::round_half_even(platform::leading_number(platform::latin1_bytes(answer)));
        if (n >= 1 && n <= 8) return static_cast<int>(n);
        wrong = QStringLiteral("Wrong entry.\r\n");
    }
}

void RunControl::accept_int()
{
    core::Machine& m = m_ctx.machine;
    m.int_pending = false;
    // The device's answer comes first: a prompt left without one leaves the CPU as it was.
    int choice = 0;
    const bool was_asking = std::exchange(m_asking_int, true);
    if (m.int_mode == 2) choice = ask_int_vector();
    else if (m.int_mode == 0) choice = ask_restart();
    m_asking_int = was_asking;
    if (choice >= 0) {
        const bool was_accepting = std::exchange(m_accepting, true);
        core::accept_int(m, choice);
        emit controls_changed();
        ekran();
        m_sequence.write_trace();
        end_acceptance(was_accepting);
    }
    if (!m_asking_int && std::exchange(m_nmi_after_int, false)) nmi_click();
}

void RunControl::reset_press()
{
    if (!state.sim_running) return;
    core::Machine& m = m_ctx.machine;
    controls.step = controls.step_item = false;
    emit controls_changed();
    state.reset_held = true;
    m_ctx.pacer.yield();
    if (!m_in_loop && state.reset_held) {
        clean();
        m.nmi_button_enabled = m.int_button_enabled = false;
        emit controls_changed();
    }
}

void RunControl::reset_release()
{
    if (!state.sim_running || !state.reset_held) return;
    // A release that arrives inside an instruction (in a device's redraw or the IN
    // prompt) or inside an acceptance waits until that is over.
    if (m_ctx.machine.step_active() || m_accepting) {
        state.reset_pending = true;
        return;
    }
    reset_completion();
}

void RunControl::reset_completion()
{
    core::Machine& m = m_ctx.machine;
    clean();
    m.last.kind = core::TextKind::reset;
    core::keep_next(m);
    ekran();
    controls.reset = false;
    emit controls_changed();
    m_ctx.pacer.yield();
    m_ctx.pacer.sleep_ms(500);
    if (!state.sim_running) return;   // stopped meanwhile
    controls.reset = true;
    state.start_time = m_ctx.pacer.seconds_since_midnight() - 0.01;
    m.nmi_button_enabled = true;
    m.int_button_enabled = false;
    emit controls_changed();
    m_log.write_line(QStringLiteral("RESET"));
    if (m_ctx.options.opt_log_io && state.io_log_written) append_io("RESET");
    state.reset_held = false;
    m_ctx.pacer.yield();
    if (!state.sim_running) return;
    if (state.sim_rate == SimRate::step_by_step) show_stepping();
    else run_loop();
}

void RunControl::clickreset()
{
    if (!state.sim_running) return;
    core::Machine& m = m_ctx.machine;
    if (m_in_loop) {
        // Carried out when the loop ends; a second request meanwhile is the same reset.
        state.reset_pending = true;
        state.reset_held = true;
        // A module's call inside a batch: the batch ends after this step, as the
        // single steps did.
        if (m_in_module_batch) m.obligations |= core::obligation::after_step;
        return;
    }
    state.reset_pending = false;
    state.reset_held = false;
    controls.step = controls.step_item = false;
    m.nmi_button_enabled = m.int_button_enabled = false;
    emit controls_changed();
    clean();
    m_ctx.pacer.yield();
    reset_completion();
}

}   // namespace shell
