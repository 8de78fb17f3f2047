// The Options menu of the main window.
#include "core/hex_text.h"
#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "shell/boxes/select_option_dialog.h"
#include "shell/command_ids.h"
#include "shell/files/basic_map.h"
#include "shell/info_text.h"
#include "shell/main_window.h"
#include "shell/options.h"
#include "shell/run/run_control.h"

#include <QAction>
#include <algorithm>

namespace shell {

namespace {
// Settings stored as decimal text, read back through rounded_text_setting.
std::string decimal(int v)
{
    return std::to_string(v);
}
}   // namespace

// A refused change while running restores the check mark. Otherwise the mirror and the setting are
// written first, and then the one control-specific follow-up runs.
void MainWindow::switch_clicked(const SwitchOption& item, bool checked)
{
    QAction* a = action(QString::fromLatin1(item.control));
    if (item.refused_while_running && refuse_while_running()) {
        a->setChecked(!checked);   // neither the mark nor the mirror changes
        return;
    }
    set_switch(item, checked, m_ctx.settings, m_ctx.options, m_ctx.machine);
    const QString control = QString::fromLatin1(item.control);
    // Power-on defaults affect a fresh run, so the prepared run state is discarded.
    if (control == cmd::menuffpowerondefaults) m_run.clean();
    else if (control == cmd::menuascii && m_ctx.services.show_ascii_changed)
        m_ctx.services.show_ascii_changed();
    else if (control == cmd::menutracking) tracking_changed();
}

// The next-statement controls are offered only while running, with tracking on and a valid BASIC
// map; in every other case both are hidden.
void MainWindow::tracking_changed()
{
    if (m_ctx.services.basic_tracking_changed) m_ctx.services.basic_tracking_changed();
    const BasicMap* map = m_ctx.services.basic_map ? m_ctx.services.basic_map() : nullptr;
    const bool shown =
        m_run.state.sim_running && m_ctx.options.opt_basic_tracking && map && map->basic_map_valid;
    m_run.controls.next_basic_item = m_run.controls.run_to_next = shown;
    sync_controls();
}

// Cancel keeps the clock silently, while an out-of-range answer such as 0.005 or 200 shows the
// range notice. A valid value is applied at once and stored through clock_setting_text, so 4 is
// stored as "4".
void MainWindow::change_clock()
{
    if (refuse_while_running()) return;
    const QString answer =
        m_ctx.dialogs.input_box(QStringLiteral("Enter new clock frequency [0.01-120MHz]:"),
                                QString::fromStdString(clock_text(m_ctx.machine.clock_mhz)));
    if (m_ctx.dialogs.input_cancelled()) return;
    const std::optional<float> f = clock_answer(answer);
    if (!f) {
        m_ctx.notice(QStringLiteral("Allowed range 0.01-120MHz."), platform::MsgStyle::information);
        return;
    }
    m_ctx.machine.clock_mhz = *f;
    m_ctx.settings.save_setting("Clock Frequency", clock_setting_text(*f));
}

// An empty answer returns none without a notice. Bad hex shows "Wrong entry!" and also returns
// none. For example, "1a" is padded to "001A" and gives 26.
std::optional<int> MainWindow::ask_address(const QString& prompt, int current)
{
    const QString answer =
        m_ctx.dialogs.input_box(prompt, QString::fromStdString(core::hex4(current)));
    if (answer.isEmpty()) return std::nullopt;
    const std::optional<int> v = address_answer(answer);
    if (!v) m_ctx.notice(QStringLiteral("Wrong entry!"), platform::MsgStyle::information);
    return v;
}

// The address is stored as decimal text, so 0x1000 becomes "4096". The prepared run is discarded
// so the next start uses the new address.
void MainWindow::change_starting_address()
{
    if (refuse_while_running()) return;
    const std::optional<int> v =
        ask_address(QStringLiteral("Enter new starting address for the simulation [0000-FFFF]:"),
                    m_ctx.options.start_address);
    if (!v) return;
    m_ctx.options.start_address = *v;
    m_ctx.settings.save_setting("Starting Address", decimal(*v));
    m_run.clean();
}

// Unlike the starting address, this can change while running; it applies to the next OBJ load.
void MainWindow::change_obj_offset()
{
    const std::optional<int> v =
        ask_address(QStringLiteral("Enter new offset address for OBJ files loading [0000-FFFF]:"),
                    m_ctx.options.obj_load_offset);
    if (!v) return;
    m_ctx.options.obj_load_offset = *v;
    m_ctx.settings.save_setting_long("Offset Address For OBJ Files Loading", *v);
}

// A blank or non-numeric answer reads as 0 and gets the range notice, since 0 is outside 1-2000.
// Only the stored setting changes here.
void MainWindow::change_ultimate_interval()
{
    if (refuse_while_running()) return;
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Enter new value for the Ultimate rate\r\nrefresh interval [ms]:"),
        QString::fromLatin1(m_ctx.settings.get_setting("Ultimate Timer", "500")));
    const std::optional<int> n = refresh_interval_answer(answer);
    if (!n) {
        m_ctx.notice(QStringLiteral("Allowed range 1-2000."), platform::MsgStyle::information);
        return;
    }
    m_ctx.settings.save_setting("Ultimate Timer", decimal(*n));
}

// An answer reading as 0 (blank, non-numeric or typed 0) skips everything after it, so the mode
// prompt is never shown. Other values are clamped, so 15 seconds is stored as 10, and a mode of 5
// as 2.
void MainWindow::configure_message_frames()
{
    const int d = m_ctx.settings.get_setting_long("Messages Duration", 3);
    const int m = m_ctx.settings.get_setting_long("Messages Mode", 1);
    const int b = typed_whole_number(m_ctx.dialogs.input_box(
        QStringLiteral("Enter new info message display duration\r\n[1-10 seconds]."),
        QString::number(d)));
    if (b == 0) return;
    m_ctx.settings.save_setting_long("Messages Duration", std::clamp(b, 1, 10));
    const int c = typed_whole_number(
        m_ctx.dialogs.input_box(QStringLiteral("Enter new info message display mode [1-2].\r\n"
                                               "1 - Original 'centered below' mode\r\n"
                                               "2 - New 'docked in the corner' mode"),
                                QString::number(m)));
    if (c != 0) m_ctx.settings.save_setting_long("Messages Mode", std::clamp(c, 1, 2));
}

// Flips between the two layouts and re-arranges the registers at once; any stored value other than
// 1 counts as one a row.
void MainWindow::change_arrangement()
{
    save_arrange_mode(m_ctx.settings, arrange_mode(m_ctx.settings) == RegisterArrangement::one_a_row
                                          ? RegisterArrangement::two_a_row
                                          : RegisterArrangement::one_a_row);
    arrange_registers();
}

// select_option writes the chosen index back into `choice`. An index outside the four texts leaves
// the rate and the setting unchanged.
void MainWindow::choose_next_basic_rate()
{
    OptionChoice choice;
    choice.title1 = QStringLiteral("Please select simulation rate for the command");
    choice.title2 = QStringLiteral("Run To Next BASIC Statement:");
    for (const char* t : next_basic_rate_texts) choice.texts.push_back(QString::fromLatin1(t));
    choice.index = m_ctx.options.next_basic_rate;
    select_option(choice);
    if (choice.index < 0 || choice.index >= static_cast<int>(next_basic_rate_texts.size())) return;
    m_ctx.options.next_basic_rate = choice.index;
    m_ctx.settings.save_setting_long("Run To Next BASIC Statement Simulation Rate", choice.index);
}

// The order is confirm, close every window, delete the settings, then end. A window kept open, or
// a failed deletion, stops the sequence with the settings and the program intact. end_program_now
// is the hook join_program_end sets, which releases the single-instance lock first.
void MainWindow::clear_registry_settings()
{
    const platform::Answer answer = m_ctx.dialogs.message_box(
        QStringLiteral("This command will delete all application registry settings, restoring "
                       "the state of the first application start.\r\nAlso, the application will "
                       "be closed.\r\nDo you want to proceed?"),
        platform::MsgStyle::question);
    if (answer != platform::Answer::yes) return;
    // The program ends at once after the deletion: the windows close first, so that no
    // edit is lost unasked; one kept open by Cancel keeps everything as it is.
    if (!m_windows.unload_all_windows()) return;
    if (m_ctx.settings.delete_settings() != 0) {
        m_ctx.dialogs.message_box(QStringLiteral("The action was not successful."),
                                  platform::MsgStyle::information);
        return;
    }
    end_program_now();
}

}   // namespace shell
