// Assemble, Assemble & Load, the error marks and the output options.
#include "editor/editor_shell.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_window.h"
#include "asm/assembly_listing.h"
#include "asmedit/assembly_rows.h"
#include "asmedit/source_commands.h"
#include "core/hex_text.h"
#include "core/machine.h"
#include "editor/build_load.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/free_memory.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "shell/options.h"
#include "shell/run/pacer.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>

namespace asmedit {

void AssemblerEditorWindow::read_output_options()
{
    const platform::SettingsStore& s = m_ctx.settings;
    const std::string hex = s.get_setting("Generate HEX File Also", "ON");
    if (hex == "ON") action(cmd::menusavehex)->setChecked(true);
    if (hex == "OFF") action(cmd::menusavehex)->setChecked(false);
    int copy = s.get_setting_long("Generate OBJ File Copy", 0);
    const std::string ext = s.get_setting("Generate OBJ File Copy Extension", "bin");
    // An extension the prompt would refuse (edited by hand) switches the copy off, as
    // "asm" would delete the source before it is assembled.
    if (copy == 1 && !assembler::valid_copy_extension(ext)) {
        copy = 0;
        s.save_setting_long("Generate OBJ File Copy", 0);
    }
    QAction* item = action(cmd::menuobjcopy);
    if (copy == 1) {
        item->setChecked(true);
        item->setText(QStringLiteral("Generate OBJ File Copy (") + platform::latin1(ext).toUpper()
                      + QStringLiteral(" Extension)"));
        s.save_setting("Generate OBJ File Copy Extension", ext);
    } else {
        item->setChecked(false);
        item->setText(QStringLiteral("Generate OBJ File Copy (Set Extension)"));
        s.save_setting("Generate OBJ File Copy Extension", "bin");
    }
    s.get_setting_long("OBJ File Fill Value", 0);
    s.get_setting_long("Starting Address For OBJ Files Creation", 0);
}

void AssemblerEditorWindow::clear_error_marks()
{
    m_goto_error->setVisible(false);
    m_source->clear_line_marks();
    m_source->format_text();
    m_listing->clear_line_marks();
}

shell::AssemblyBasis AssemblerEditorWindow::assembly_basis() const
{
    return shell::assembly_basis(m_ctx.settings, source_folder(), base_name(),
                                 m_ctx.machine.opt_unofficial != 0, m_asm_tracking);
}

shell::OutputPlan AssemblerEditorWindow::output_plan(const QString& command,
                                                     const shell::AssemblyBasis& basis) const
{
    shell::OutputPlan plan;
    plan.command = command;
    plan.source = m_file.path();
    plan.outputs = shell::assembler_output_paths(basis);
    plan.asked = shell::asked_output_paths(basis);
    plan.assembly = basis;
    return plan;
}

void AssemblerEditorWindow::before_write()
{
    clear_error_marks();
    if (m_saving_for_outputs) m_listing->clear_editor();
}

bool AssemblerEditorWindow::save_for_outputs(platform::ReachedFolder& reached)
{
    m_saving_for_outputs = true;
    const bool saved = write_source(m_file.path(), &reached);   // nothing stale is assembled
    m_saving_for_outputs = false;
    // What the last listing and the save let go is given back before the new assembly
    // allocates: the new one would not fit in all of it and would start above it.
    platform::give_back_free_memory();
    return saved;
}

std::optional<AssemblerEditorWindow::Assembled> AssemblerEditorWindow::run_assembly()
{
    if (m_assembling) return std::nullopt;
    if (m_source->is_empty()) {
        notice(QStringLiteral("The editor is empty."));
        return std::nullopt;
    }
    if (!name_source()) return std::nullopt;
    std::optional<Assembled> done;
    std::vector<std::string> told;
    shell::OutputSteps steps;
    steps.plan = [this] { return output_plan(QStringLiteral("The assembly"), assembly_basis()); };
    steps.save = [this](platform::ReachedFolder& at) { return save_for_outputs(at); };
    // The files the windows hold once they were asked: the deletions and the copy keep
    // off them, and a run with errors writes none of them.
    steps.remove_stale = [&told](const shell::OutputPlan& plan) {
        told = shell::delete_assembler_outputs(*plan.assembly, plan.kept);
    };
    steps.run = [this, &done, &told](shell::OutputPlan& plan) {
        int n = 0;
        std::vector<assembler::AssemblyOutput> outputs;
        shell::WrittenFiles written = assemble_into(plan, n, told, outputs);
        done = Assembled{n, plan.reached, std::move(outputs)};
        return written;
    };
    shell::run_output_plan(m_shell, m_ctx.dialogs, steps);
    return done;
}

shell::WrittenFiles AssemblerEditorWindow::assemble_into(
    const shell::OutputPlan& plan, int& errors, std::vector<std::string>& told,
    std::vector<assembler::AssemblyOutput>& outputs)
{
    const shell::AssemblyBasis& basis = *plan.assembly;
    const shell::CommandsUnderWay::Hold hold(m_ctx.commands_under_way);
    m_assembling = true;
    disable_assembler_menus();
    m_label1->clear();
    m_label2->clear();
    m_progress->show();
    m_progress->raise();
    m_source->set_editing_enabled(false);
    m_ctx.pacer.yield(5);

    // The assembler yields once per line; events and the progress texts are served
    // only every few milliseconds, so a long source is not held up by them.
    QElapsedTimer since;
    since.start();
    assembler::Progress progress;
    std::string label1, label2;
    progress.show = [&](const std::string& a, const std::string& b) {
        label1 = a;
        label2 = b;
    };
    int calls = 0;
    progress.yield = [&] {
        if (++calls % 64 != 0 || since.elapsed() < 40) return;
        since.restart();
        m_label1->setText(platform::latin1(label1));
        m_label2->setText(platform::latin1(label2));
        m_ctx.pacer.yield();
    };
    auto result = std::make_unique<assembler::Assembly>();
    errors = 0;
    const std::string name = shell::byte_path(platform::name_of(plan.source));
    assembler::assemble_file(plan.reached, name, errors, basis.options, progress, *result,
                             shell::kept_files(plan.kept));
    m_progress->hide();
    m_source->set_editing_enabled(true);
    // Each part of the assembly goes to its one owner: the tables to the window, what
    // the listing is made of to the pane's rows; the rest (symbols, image, the outputs'
    // bytes) goes before any box is shown.
    m_tables = std::move(assembler::tables_of(*result));
    m_tracking_stops.reset();
    check_tables_against_memory(*result);
    const bool refused = result->source_refused;
    shell::add_untold(told, result->file_messages);
    // A window closed while the assembly ran shows nothing of it, as one closed after.
    if (is_loaded() && result->listing_rows > 0) {
        auto rows = std::make_shared<const AssemblyRows>(std::move(assembler::listing_of(*result)));
        m_shown = std::shared_ptr<const assembler::AssemblyListing>(rows, &rows->listing());
        m_listing->set_rows(std::move(rows));
    }
    result.reset();
    if (!is_loaded()) platform::give_back_free_memory();   // closed while it ran
    m_listing->caret_to_end();
    // The filled panes are painted once, when the command returns or when a box or
    // the error marks' yields let events through.
    show_error_marks();
    enable_assembler_menus();
    m_assembling = false;
    for (const std::string& m : told)
        m_ctx.dialogs.message_box(platform::latin1(m), platform::MsgStyle::error);
    // A source refused unread was told why by its box: it has no errors to count.
    m_goto_error->setVisible(errors != 0 && !refused && !m_shown.expired());
    if (errors == 0) {
        // What it wrote is the command's, held until its last step: the window keeps only
        // the tables.
        shell::WrittenFiles written = shell::written_outputs(m_tables);
        outputs = std::exchange(m_tables.written, {});
        return written;
    }
    if (!refused)
        m_ctx.dialogs.message_box(QStringLiteral("Assembly was not successful.\r\n"
                                                 "Your assembler source contains %1 errors.")
                                      .arg(errors),
                                  platform::MsgStyle::information);
    // With errors no output a window holds was written, and the others go.
    const std::size_t shown = told.size();
    shell::add_untold(told, shell::delete_assembler_outputs(basis, plan.kept));
    // Those outputs are gone: the window keeps no record of them.
    m_tables.written.clear();
    for (std::size_t i = shown; i < told.size(); ++i)
        m_ctx.dialogs.message_box(platform::latin1(told[i]), platform::MsgStyle::error);
    return {};
}

void AssemblerEditorWindow::assemble()
{
    hpanel_hide();
    run_assembly();
}

void AssemblerEditorWindow::assemble_and_load()
{
    hpanel_hide();
    if (m_assembling) return;
    // The load after the assembly yields too.
    const shell::CommandsUnderWay::Hold hold(m_ctx.commands_under_way);
    if (m_retry.stop_first(m_ctx.settings)) return;   // the whole command once the run ended
    // The folder the command reached, where it wrote the image; not held beyond it.
    const std::optional<Assembled> done = run_assembly();
    if (!done || done->errors != 0) return;
    // Only what this run wrote is loaded: a refused image (its box told why) may leave
    // another file, or another user's, at its name.
    const std::optional<assembler::AssemblyOutput> image =
        assembler::written_output(done->written, assembler::OutputKind::image);
    if (!image || !done->at) return;
    // Nothing follows the load: the command ends with it, and its notices take their
    // turn on their own.
    const std::optional<assembler::AssemblyOutput> listing =
        assembler::written_output(done->written, assembler::OutputKind::listing);
    editor::load_built_image(
        m_shell, shell::qt_path(image->path.string()),
        {{done->at, image->file}, listing ? listing->file : platform::HeldFile{}},
        [this](const QString& text) { notice(text); });
}

void AssemblerEditorWindow::show_error_marks()
{
    // The lines with errors, one list the source pane keeps; the listing's error rows
    // are made from the assembly's records as they are shown.
    const std::shared_ptr<const assembler::AssemblyListing> shown = m_shown.lock();
    if (!shown || shown->errors.empty()) return;
    const std::vector<assembler::LineError>& errors = shown->errors;
    std::vector<int> lines;
    lines.reserve(errors.size());
    for (const assembler::LineError& e : errors) lines.push_back(e.line);
    m_ctx.pacer.yield();
    m_source->set_error_lines(std::move(lines));
    m_listing->show_marks();
    m_ctx.pacer.yield();
    m_source->goto_line(errors.front().line);
    m_listing->goto_line(assembler::error_row(*shown, errors.front().line));
    m_source->setFocus();
}

void AssemblerEditorWindow::go_to_next_error()
{
    m_source->goto_next_marked_line();
    const int line = m_source->caret_line();
    const std::shared_ptr<const assembler::AssemblyListing> shown = m_shown.lock();
    const int row = shown ? assembler::error_row(*shown, line) : 0;
    if (row != 0) {
        m_listing->goto_line(row);
    } else {
        // Lines were added or removed since: the listing moves on from the same number.
        m_listing->goto_line(line);
        m_listing->goto_next_marked_line();
    }
    m_source->setFocus();
}

void AssemblerEditorWindow::toggle_gen_hex()
{
    QAction* a = action(cmd::menusavehex);   // already toggled by the click
    m_ctx.settings.save_setting("Generate HEX File Also", a->isChecked() ? "ON" : "OFF");
}

void AssemblerEditorWindow::toggle_obj_copy()
{
    QAction* a = action(cmd::menuobjcopy);
    const platform::SettingsStore& s = m_ctx.settings;
    if (!a->isChecked()) {   // it was checked: switch the copy off
        a->setText(QStringLiteral("Generate OBJ File Copy (Set Extension)"));
        s.save_setting("Generate OBJ File Copy Extension", "bin");
    } else {
        a->setChecked(false);
        const QString answer = m_ctx.dialogs.input_box(
            QStringLiteral("Please enter the file extension for the copies of the OBJ files that "
                           "will be generated by the assembler:\r\n(default extension: BIN)\r\n"),
            platform::latin1(s.get_setting("Generate OBJ File Copy Extension", "bin")));
        const std::string ext = extension_answer(platform::latin1_bytes(answer));
        if (!assembler::valid_copy_extension(ext)) {
            notice(QStringLiteral("Incorrect file extension entered '") + platform::latin1(ext)
                   + QStringLiteral("'."));
            return;
        }
        a->setChecked(true);
        a->setText(QStringLiteral("Generate OBJ File Copy (") + platform::latin1(ext).toUpper()
                   + QStringLiteral(" Extension)"));
        s.save_setting("Generate OBJ File Copy Extension", ext);
    }
    s.save_setting_long("Generate OBJ File Copy", a->isChecked() ? 1 : 0);
}

void AssemblerEditorWindow::change_obj_fill()
{
    const int now = m_ctx.settings.get_setting_long("OBJ File Fill Value", 0);
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Please enter byte value (0-FF) that will be used by the assembler to fill "
                       "in the unused ranges in the generated OBJ files:\r\n(default value: 0; "
                       "suggested values: 0, FF)\r\n"),
        QString::number(now & 0xFF, 16).toUpper());
    if (answer.isEmpty()) return;
    std::string text = platform::latin1_bytes(answer);
    const std::optional<int> v = fill_value_answer(text);
    if (!v) {
        notice(QStringLiteral("Incorrect value entered '") + platform::latin1(text)
               + QStringLiteral("'."));
        return;
    }
    m_ctx.settings.save_setting_long("OBJ File Fill Value", *v);
}

void AssemblerEditorWindow::change_obj_start()
{
    const int now = m_ctx.settings.get_setting_long("Starting Address For OBJ Files Creation", 0);
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Enter new starting address for OBJ files creation [0000-FFFF]:"),
        platform::latin1(core::hex4(now)));
    if (answer.isEmpty()) return;
    const std::optional<int> v = start_address_answer(platform::latin1_bytes(answer));
    if (!v) {
        notice(QStringLiteral("Wrong entry!"));
        return;
    }
    m_ctx.settings.save_setting_long("Starting Address For OBJ Files Creation", *v);
}

}   // namespace asmedit
