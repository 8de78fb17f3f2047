// Format Code, autosave, the outside assembler and Editor Setup.
#include "asmedit/assembler_editor_window.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/editor_setup_dialog.h"
#include "asmedit/format_options_dialog.h"
#include "asmedit/outside_assembler.h"
#include "asmedit/source_formatter.h"
#include "editor/editor_shell.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "shell/options.h"
#include "shell/run/pacer.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>

namespace asmedit {
namespace {

// Used whenever the "TASM Path" setting is absent.
constexpr const char* default_tasm_path = "c:\\program files\\z80 corvantis\\tasm.exe";

}   // namespace

// Adds Format Code (F12) and its options to menu2, Assemble With TASM (F9) to menu3, and to menu4
// the autosave command, the TASM path, the TASM options and Editor Setup.
void AssemblerEditorWindow::build_tool_menus()
{
    QMenu* edit = menu(cmd::menu2);
    m_named.add_command(edit, cmd::menuformat, "Format Code", QKeySequence(Qt::Key_F12),
                        [this] { format_code(); });
    // The options dialog runs modally, and focus then returns to this window.
    m_named.add_command(edit, cmd::menuformatoptions, "Format Code Options", {}, [this] {
        FormatOptionsDialog d(m_ctx, this);
        d.exec();
        activateWindow();
    });
    QMenu* tools = menu(cmd::menu3);
    m_named.add_command(tools, cmd::menutasm, "Assemble With TASM", QKeySequence(Qt::Key_F9),
                        [this] { assemble_with_tasm(); });
    QMenu* options = menu(cmd::menu4);
    options->addSeparator();
    add_autosave_command(options);
    m_named.add_command(options, cmd::menutasmpath, "Change TASM Path", {},
                        [this] { change_tasm_path(); });
    m_named.add_command(options, cmd::menutasmoptions, "Change TASM Command Line Options", {},
                        [this] { change_tasm_options(); });
    m_named.add_command(options, shell::cmd::menueditorsetup, "Editor Setup", {},
                        [this] { run_editor_setup(m_ctx, this); });
}

// ---- Format Code ----

void AssemblerEditorWindow::format_code()
{
    // Refused while an assembly runs, since the source must not change under it.
    if (m_assembling) return;
    // The caret is restored to the same position value, which may fall on different text once
    // formatting changes line lengths.
    const int caret = m_source->caret_position();
    const QByteArray text = m_source->editor_bytes();
    const std::string out =
        format_asm_code(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                        read_format_options(m_ctx.settings));
    m_source->rewrite_text(out);
    m_source->set_caret_position(caret);
}

// ---- The outside assembler ----

QString AssemblerEditorWindow::stored_tasm_path() const
{
    return shell::qt_path(m_ctx.settings.get_setting("TASM Path", default_tasm_path));
}

// A cancelled choice or a path that is not a file gives a notice and an empty result, and the
// setting is saved only for an existing file; an empty result makes assemble_with_tasm stop.
QString AssemblerEditorWindow::choose_tasm_path(const QString& preset)
{
    const platform::FileChoice c =
        m_ctx.dialogs.open_file(QStringLiteral("Please Locate TASM Assembler Executable File"),
                                preset, QStringLiteral("All files (*)"), 1);
    if (c.path.isEmpty() || !QFileInfo(c.path).isFile()) {
        notice(QStringLiteral("The file do not exist."));
        return {};
    }
    m_ctx.settings.save_setting("TASM Path", shell::byte_path(c.path));
    return c.path;
}

QString AssemblerEditorWindow::tasm_program()
{
    const QString path = stored_tasm_path();
    // The stored path is used if it names a file; otherwise the user is asked to locate it, with
    // no preset.
    return QFileInfo(path).isFile() ? path : choose_tasm_path(QString());
}

void AssemblerEditorWindow::change_tasm_path()
{
    const QString now = stored_tasm_path();
    // The current path is offered as the preset only if it exists. The result is ignored because
    // choose_tasm_path stores it itself.
    choose_tasm_path(QFileInfo(now).isFile() ? now : QString());
}

void AssemblerEditorWindow::change_tasm_options()
{
    const QString answer =
        m_ctx.dialogs
            .input_box(QStringLiteral("Enter new TASM assembler command line options:\r\n(for "
                                      "advanced use only; the default is '-80 -b')"),
                       m_tasm_options)
            .trimmed();
    // A blank or whitespace-only answer keeps the old options.
    if (answer.isEmpty()) {
        notice(QStringLiteral("TASM command line options not changed..."));
        return;
    }
    m_tasm_options = answer;
    m_ctx.settings.save_setting("TASM Command Line Options", platform::latin1_bytes(answer));
}

// Checks run in this order: no assembly under way, the program located, a non-empty editor, no
// protected part, and a named source. Only then does run_output_plan drive the plan, save,
// stale-removal and run steps.
void AssemblerEditorWindow::assemble_with_tasm()
{
    if (m_assembling) return;
    hpanel_hide();
    const QString program = tasm_program();
    if (program.isEmpty()) return;
    if (m_source->is_empty()) {
        notice(QStringLiteral("The editor is empty."));
        return;
    }
    // Any source containing this marker is refused here.
    if (m_source->editor_bytes().contains(";protected:")) {
        notice(
            QStringLiteral("A part of the assembler source is crypted by the integrated basic "
                           "compiler.\r\nThis assembler source can be assembled by the "
                           "integrated assembler only."));
        return;
    }
    // An untitled source goes through Save As first, and cancelling it stops the assembly.
    if (!name_source()) return;
    // The user's file is saved as Save saves it, marks line and all; the outside
    // assembler gets its own copy of the text alone.
    shell::OutputSteps steps;
    steps.plan = [this] {
        return output_plan(QStringLiteral("The TASM assembly"),
                           outside_basis(source_folder(), base_name()));
    };
    steps.save = [this](platform::ReachedFolder& at) { return save_for_outputs(at); };
    // This list is shared by reference between the removal step and the run step, which hands it
    // on to keep_outside_outputs.
    QStringList left;   // what the removal left at an output's name, and told
    steps.remove_stale = [this, &left](const shell::OutputPlan& plan) {
        for (const std::string& m : remove_stale_outside_outputs(*plan.assembly, plan.kept, left))
            m_ctx.dialogs.message_box(platform::latin1(m), platform::MsgStyle::error);
    };
    steps.run = [this, &program, &left](shell::OutputPlan& plan) {
        return run_tasm(program, plan, left);
    };
    shell::run_output_plan(m_shell, m_ctx.dialogs, steps);
}

shell::WrittenFiles AssemblerEditorWindow::run_tasm(const QString& program,
                                                    const shell::OutputPlan& plan,
                                                    const QStringList& left)
{
    // The outside assembler is given the editor's text, not the file on disk.
    const QByteArray source = m_source->editor_bytes();
    const std::string_view bytes(source.constData(), static_cast<std::size_t>(source.size()));
    const shell::CommandsUnderWay::Hold hold(m_ctx.commands_under_way);
    // Menus and editing are disabled and the busy flag is set before the run, then restored in
    // reverse order after it. The yield lets the progress labels appear before the blocking call.
    m_assembling = true;
    disable_assembler_menus();
    m_source->set_editing_enabled(false);
    m_label1->setText(QStringLiteral("TASM"));
    m_label2->setText(QStringLiteral("is running..."));
    m_progress->show();
    m_progress->raise();
    m_ctx.pacer.yield();
    const OutsideRun run =
        run_outside_assembler(m_ctx.reaper_program, program, m_tasm_options.trimmed(), bytes,
                              m_ctx.settings.get_setting_long("TASM time-out (unit 100ms)", 100));
    m_progress->hide();
    m_source->set_editing_enabled(true);
    enable_assembler_menus();
    m_assembling = false;

    // The processing message appears only after a finished run, but outputs are sorted out for
    // every outcome.
    if (run.state == OutsideRun::State::finished) {
        m_label1->setText(QStringLiteral("Processing"));
        m_label2->setText(QStringLiteral("generated files..."));
        m_progress->show();
    }
    const OutsideOutcome out = keep_outside_outputs(run, *plan.assembly, plan.kept, left);
    // A window closed while the assembler ran shows nothing of it.
    if (out.listing && is_loaded()) {
        m_listing->set_rows(std::make_shared<platform::TextRows>(*out.listing));
        m_listing->caret_to_end();
    }
    for (const OutsideMessage& m : out.messages) m_ctx.dialogs.message_box(m.text, m.style);
    m_progress->hide();
    // A run that never started leaves focus where it was.
    if (run.state != OutsideRun::State::not_started) activateWindow();
    return out.written;
}

}   // namespace asmedit
