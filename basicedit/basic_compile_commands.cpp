#include "basicedit/basic_compile_commands.h"

#include "basic/compiler.h"
#include "core/machine.h"
#include "editor/build_load.h"
#include "platform/file_names.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "shell/files/output_plan.h"
#include "shell/files/program_images.h"
#include "shell/info_text.h"
#include "shell/run/pacer.h"

#include <QDir>

namespace basicedit {
// Marks a command under way for as long as it runs; every way out ends it.
struct BasicCompileCommands::Busy {
    BasicCompileCommands& c;
    shell::CommandsUnderWay::Hold hold;   // ends after `finished`: the window closes first
    explicit Busy(BasicCompileCommands& commands)
        : c(commands), hold(commands.m_ctx.commands_under_way)
    {
        c.m_busy = true;
    }
    ~Busy()
    {
        c.m_busy = false;
        if (!c.busy()) emit c.finished();
    }
};

BasicCompileCommands::BasicCompileCommands(shell::AppContext& ctx, BasicCompileWindow& window,
                                           editor::EditorShell& shell)
    : m_ctx(ctx), m_window(window), m_shell(shell), m_after_load(shell, ctx.commands_under_way)
{
}

void BasicCompileCommands::open_assembler()
{
    const bool select =
        !m_window.source_path().isEmpty() && read_compiler_options(m_ctx.settings).auto_select_asm;
    const QString compiled = select ? compiled_asm_path(m_window.source_path()) : QString();
    // A closed assembler has nothing to ask: it opens on the stored name. An open one
    // stores it once it has agreed to show it.
    if (select && !m_ctx.window_open[shell::Form::assembler_editor])
        m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(compiled));
    m_window.open_assembler_editor(compiled);
}

void BasicCompileCommands::show_user_variables()
{
    if (m_ctx.services.show_text)
        m_ctx.services.show_text(QStringLiteral("User Variables"),
                                 platform::latin1(basic::user_variables_text(m_state)));
}

void BasicCompileCommands::show_instruction_usage()
{
    if (m_ctx.services.show_text)
        m_ctx.services.show_text(QStringLiteral("Instructions Usage Statistics"),
                                 platform::latin1(basic::instruction_usage_text(m_state)));
}

void BasicCompileCommands::show_warnings()
{
    if (!m_state.compile_warnings.empty() && read_compiler_options(m_ctx.settings).show_warnings)
        m_window.show_warnings_viewer(platform::latin1(m_state.compile_warnings));
    else m_window.close_warnings_viewer();
}

void BasicCompileCommands::warnings_box_hidden()
{
    m_window.close_warnings_viewer();
}

void BasicCompileCommands::yield()
{
    m_ctx.pacer.yield();
}

int BasicCompileCommands::progress_value(const QString& text)
{
    const int at = text.indexOf(QStringLiteral("   "));
    if (at < 0) return -1;
    int i = at + 3, value = 0, digits = 0;
    while (i < text.size() && text[i].isDigit() && digits < 9) {
        value = value * 10 + text[i].digitValue();
        ++i;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool BasicCompileCommands::progress_on() const
{
    return m_progress_on;
}

void BasicCompileCommands::progress_show()
{
    if (!progress_on()) return;
    m_bar = 0;
    m_window.set_progress(QString(), 0);
    m_window.show_progress(true);
    yield();
    progress_msg(QStringLiteral("Compiling in progress...   0%"));
}

void BasicCompileCommands::progress_msg(const QString& text)
{
    if (!progress_on()) return;
    const int value = progress_value(text);
    if (value >= 0) m_bar = value;
    m_window.set_progress(text, m_bar);
    // Painted at once; no pause after it, which would only make the user wait.
    yield();
}

void BasicCompileCommands::progress_hide()
{
    m_window.show_progress(false);
    yield();
}

void BasicCompileCommands::help_to_improve_note()
{
    const QString crlf = QStringLiteral("\r\n");
    const QString text =
        QStringLiteral("Help To Improve!") + crlf + QStringLiteral("(this is one-time message...)")
        + crlf + crlf + QString::fromLatin1(core::app_title) + QStringLiteral(" is a live product.")
        + crlf
        + QStringLiteral(
            "You are invited to report any obvious problems/bugs/oversights that you "
            "notice during your work with the compiler for the prompt review and "
            "resolution.")
        + crlf
        + QStringLiteral(
            "If possible, please use the Bug Report Interface for that purpose, "
            "because in that way your basic source will be included in the report, "
            "and you just need to add a short and precise description of the "
            "problem you encountered.")
        + crlf + crlf + QStringLiteral("Thank you!") + crlf;
    m_ctx.dialogs.message_box(text, platform::MsgStyle::information);
    m_ctx.settings.save_setting_long("Help To Improve Message", 1);
}

void BasicCompileCommands::compile_stage(Command c)
{
    m_window.show_warnings_box(false);
    m_window.hpanel_hide();
    if (c == Command::compile && m_ctx.settings.get_setting_long("Help To Improve Message", 0) == 0)
        help_to_improve_note();
    if (m_window.editor_empty()) {
        m_window.notice(QStringLiteral("The editor is empty."));
        return;
    }
    // An untitled text is named first; a cancelled or failed Save As ends the command.
    if (m_window.source_path().isEmpty()
        && (!m_window.save_source_as() || m_window.source_path().isEmpty()))
        return;
    // A window's unsaved edits in a file the command writes have their say before
    // anything is written, the source included; the source goes through the safe
    // writer: a failed save keeps the old file and the edits, and nothing is compiled
    // from a file that does not hold them.
    shell::OutputSteps steps;
    steps.plan = [this, c] { return output_plan(c, m_window.source_path()); };
    steps.save = [this](platform::ReachedFolder& at) {
        m_window.set_menus_enabled(false);
        m_window.set_editing_enabled(false);
        yield();
        m_window.clear_line_marks();
        return m_window.save_source(at);
    };
    bool compiled = false;
    Built built;
    steps.run = [this, c, &compiled, &built](shell::OutputPlan& plan) {
        compiled = true;
        return write_outputs(c, plan, built);
    };
    shell::run_output_plan(m_shell, m_ctx.dialogs, steps);
    if (!compiled) {
        m_window.set_editing_enabled(true);
        m_window.set_menus_enabled(true);
        return;
    }
    // Once the windows were told what the run wrote: only the image it wrote is loaded.
    if (!built.image.isEmpty() && built.written.image.at) load_image(built);
    // The command's steps are done: the compiled source is no longer held.
    m_state.comp_asm_file = {};
}

void BasicCompileCommands::load_image(const Built& built)
{
    const std::optional<platform::NoticeGroup> load = editor::load_built_image(
        m_shell, built.image, built.written, [this](const QString& text) { m_window.notice(text); },
        [this](bool loading) {
            if (loading) progress_msg(QStringLiteral("Loading OBJ file..."));
            else progress_hide();
        });
    if (!load) {
        m_window.set_menus_enabled(true);
        progress_hide();
        return;
    }
    // The report, one of the load's notices, stands after the loader's; the window's
    // menus stay off until then. The size is the program this command loaded.
    const QString report =
        built.report + QStringLiteral("\r\n") + loaded_line(m_shell.program_size());
    m_after_load.start(*load, [this, report, load = *load] {
        m_window.set_menus_enabled(true);
        m_window.load_notice(report, load);
        if (!busy()) emit finished();
    });
}

void BasicCompileCommands::compile_source(const shell::OutputPlan& plan, std::string& result)
{
    const QString& path = plan.source;
    const CompilerOptionValues values = m_window.compiler_options();
    m_progress_on = values.compile_progress;
    result.clear();
    progress_show();

    m_state = basic::CompilerState{};
    m_state.options =
        compile_options(values, m_ctx.settings, shell::byte_path(platform::folder_of(path)),
                        shell::clock_text(m_ctx.machine.clock_mhz));
    // Includes beside the source are read, and the outputs written, within the folder
    // the save reached.
    m_state.options.folder = plan.reached;
    // The developer panel's switches live only in memory; each compilation reads them.
    m_state.options.dev_debug_comments = m_ctx.developer.dev_debug_comments;
    m_state.options.dev_debug_files = m_ctx.developer.dev_debug_files;
    m_state.host.error_box = [this](const std::string& text) {
        m_ctx.dialogs.message_box(platform::latin1(text), platform::MsgStyle::error);
    };
    m_state.host.compile_status = [this](const std::string& text) {
        progress_msg(platform::latin1(text));
    };
    m_state.host.show_warnings_box = [this](bool visible) { m_window.show_warnings_box(visible); };
    m_state.host.show_include_file = [this](const std::string& file, long line) {
        m_window.show_include_file(shell::qt_path(file), static_cast<int>(line));
    };
    if (plan.assembly) {
        // What is assembled and loaded must fit below its variables and stack and
        // inside the 64 KB: the compiler refuses it before writing anything.
        m_state.host.code_end =
            [options = plan.assembly->options](const std::string& text) -> std::optional<long> {
            return assembler::code_extent(text, options);
        };
    }
    const QString name = platform::name_of(path);
    basic::compile_basic(m_state, shell::byte_path(name), m_window.editor_bytes(), result);
    m_state.options.folder = {};   // the plan that holds it open ends with the command
    // At once, within the folder it was written in: the checks and the assembly that
    // follow read it, and a window holding it must not save its old text over it.
    if (m_state.compile_error_line == 0 && m_state.comp_asm_file)
        shell::hand_over(m_shell, {compiled_output(plan), m_state.comp_asm_file}, plan.reached,
                         plan.answers);

    if (!plan.assembly) progress_hide();
    m_window.set_editing_enabled(true);
    yield();
    m_window.explorer_rebuild();
}

void BasicCompileCommands::goto_error_line()
{
    const int line = static_cast<int>(m_state.compile_error_line);
    if (line == 0) return;
    yield();
    m_window.mark_line(line);
    yield();
    m_window.goto_line(line);
}

shell::OutputPlan BasicCompileCommands::output_plan(Command c, const QString& bas_path) const
{
    shell::OutputPlan plan;
    plan.command = QStringLiteral("The compilation");
    plan.source = bas_path;
    const QString compiled = compiled_asm_path(bas_path);
    plan.outputs = {compiled};
    plan.asked = plan.outputs;
    if (c == Command::compile) return plan;
    plan.assembly = shell::assembly_basis(
        m_ctx.settings, platform::folder_of(compiled),
        shell::qt_path(assembler::output_base_name(shell::byte_path(platform::name_of(compiled)))),
        m_ctx.machine.opt_unofficial != 0, false);
    plan.outputs += shell::assembler_output_paths(*plan.assembly);
    plan.asked += shell::asked_output_paths(*plan.assembly);
    return plan;
}

QString BasicCompileCommands::compiled_output(const shell::OutputPlan& plan)
{
    return plan.outputs.front();
}

bool BasicCompileCommands::output_kept(const QString& a, const platform::ReachedFolder& at)
{
    // Another program may have written over the compiled text while the command
    // yielded: a success is told only of a file that holds it. The read is bounded by the
    // compiled text as written (the text and its last line end), not by the bound of a
    // source the compiled text may pass: a larger file is another text, told apart
    // unread.
    const std::string& text = m_state.comp_asm_text;
    const std::size_t size = text.size() + 2;
    const auto limit = static_cast<std::int64_t>(size);
    const platform::FileRead r =
        m_state.comp_asm_file ? platform::read_written(at, shell::byte_path(platform::name_of(a)),
                                                       m_state.comp_asm_file, limit)
                              : platform::FileRead{};
    using End = platform::FileReadEnd;
    if (r.end == End::read && r.bytes.size() == size && r.bytes.ends_with("\r\n")
        && std::string_view(r.bytes).substr(0, text.size()) == text)
        return true;
    const QString name =
        QStringLiteral("The compiled assembler source ") + QDir::toNativeSeparators(a);
    QString why;
    switch (r.end) {
    case End::read:
    case End::too_large:
        why = QStringLiteral(
            " was written over after the compilation: it no longer holds the "
            "compiled code.");
        break;
    case End::missing: why = QStringLiteral(" no longer exists after the compilation."); break;
    case End::not_regular:
        why = QStringLiteral(" is no regular file after the compilation, and is not read.");
        break;
    case End::failed: why = QStringLiteral(" can not be read after the compilation."); break;
    case End::refused:
        why = QStringLiteral(" can not be read after the compilation.\r\n") + shell::qt_path(r.why);
        break;
    case End::replaced:
        why = QStringLiteral(
            " is no longer the compiled file: another file or a link has taken its name "
            "after the compilation, and is not read.");
        break;
    }
    m_ctx.dialogs.message_box(name + why + QStringLiteral("\r\nCompile again to have it."),
                              platform::MsgStyle::error);
    return false;
}

QString BasicCompileCommands::compiled_asm_path(const QString& bas_path)
{
    return platform::folder_of(bas_path)
           + shell::qt_path(
               basic::compiled_asm_name(shell::byte_path(platform::name_of(bas_path))));
}

void BasicCompileCommands::select_compiled_asm(const QString& a, const shell::OutputPlan& plan)
{
    const platform::ReachedFolder& at = plan.reached;
    const bool assembler_open = m_ctx.window_open[shell::Form::assembler_editor];
    const bool select = m_window.compiler_options().auto_select_asm;
    // A closed assembler opens on the stored name; an open one asks before its unsaved
    // edits give way to the file, and only then stores it.
    if (select && !assembler_open)
        m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(a));
    const QString current = shell::qt_path(m_ctx.settings.get_setting("Auto Start Asm File", ""));
    const bool reload = assembler_open && (select || current.toLower() == a.toLower());
    if (reload && m_ctx.services.hand_over_assembler_source && m_state.comp_asm_file)
        m_ctx.services.hand_over_assembler_source(a, at, m_state.comp_asm_file, plan.answers);
}

QString BasicCompileCommands::assembly_report(const QString& result,
                                              const std::vector<assembler::AssemblyOutput>& written)
{
    QString r = result;
    for (const assembler::AssemblyOutput& o : written) {
        const QString path = QDir::toNativeSeparators(shell::qt_path(o.path.string()));
        r += QStringLiteral("\r\n");
        switch (o.kind) {
        case assembler::OutputKind::listing: r += QStringLiteral("Listing file: "); break;
        case assembler::OutputKind::image: r += QStringLiteral("Generated OBJ file: "); break;
        case assembler::OutputKind::hex: r += QStringLiteral("Generated HEX file: "); break;
        case assembler::OutputKind::obj_copy:
            r += QStringLiteral("Generated ")
                 + shell::qt_path(o.path.extension().string()).mid(1).toUpper()
                 + QStringLiteral(" file: ");
            break;
        }
        r += path;
    }
    return r;
}

QString BasicCompileCommands::loaded_line(int program_size)
{
    return QStringLiteral("Total ") + QString::number(program_size) + QStringLiteral(" (")
           + QString::fromStdString(shell::kilobyte_figure(program_size))
           + QStringLiteral("K) bytes loaded.");
}

void BasicCompileCommands::compile_assemble_load()
{
    m_window.show_warnings_box(false);
    m_window.hpanel_hide();
    if (busy()) return;
    // One request: the run ends after its current step, and the command goes on once
    // the run loop has returned.
    if (m_retry.stop_first(m_ctx.settings)) return;
    run(Command::load);
}

void BasicCompileCommands::run_ended()
{
    m_retry.run_ended();
}

void BasicCompileCommands::run(Command c)
{
    if (busy() || m_retry.pending()) return;
    Busy under_way(*this);
    compile_stage(c);
}

shell::WrittenFiles BasicCompileCommands::write_outputs(Command c, const shell::OutputPlan& plan,
                                                        Built& built)
{
    const QString compiled = compiled_output(plan);
    std::string result;
    compile_source(plan, result);
    const bool failed = m_state.compile_error_line > 0;
    if (c == Command::compile) {
        if (failed) {
            goto_error_line();
            m_window.set_menus_enabled(true);
            return {};
        }
        select_compiled_asm(compiled, plan);
        m_window.set_menus_enabled(true);
        if (output_kept(compiled, plan.reached)) m_window.notice(platform::latin1(result));
        return {};
    }
    auto end = [&] {
        m_window.set_menus_enabled(true);
        progress_hide();
    };
    if (failed) {
        goto_error_line();
        end();
        return {};
    }
    if (!output_kept(compiled, plan.reached)) {
        end();
        return {};
    }
    // The assembly reads the compiled source only while it is the file the compile wrote.
    shell::AssemblyBasis basis = *plan.assembly;
    basis.source_written = m_state.comp_asm_file;
    progress_msg(QStringLiteral("Assembling..."));
    // Neither the stale-output deletion nor the OBJ copy touches the BASIC source or
    // a file an editor window holds.
    const shell::GeneratedAssembly assembly = shell::assemble_generated_source(basis, plan.kept);
    if (c == Command::assemble) progress_hide();
    for (const std::string& m : assembly.file_messages)
        m_ctx.dialogs.message_box(platform::latin1(m), platform::MsgStyle::error);
    // The hand-over once everything is written: a window switching to the compiled
    // source saves nothing the assembly then writes over.
    select_compiled_asm(compiled, plan);
    // A compiled source the assembler does not read (past its bounds) was told why by
    // its box: it has no errors to count.
    if (assembly.refused) {
        end();
        return {};
    }
    if (assembly.errors != 0) {
        m_ctx.dialogs.message_box(QStringLiteral("Assembly was not successful.\r\n"
                                                 "Generated assembler source contains ")
                                      + QString::number(assembly.errors)
                                      + QStringLiteral(" errors.\r\n\r\n")
                                      + platform::latin1(assembly.error_list),
                                  platform::MsgStyle::information);
        end();
        return assembly.written;
    }
    const QString report = assembly_report(platform::latin1(result), assembly.outputs);
    if (c == Command::assemble) {
        m_window.set_menus_enabled(true);
        m_window.notice(report);
        return assembly.written;
    }
    // Only what this run wrote is loaded, once the plan has run: a refused image (its
    // box told why) may leave another file, or another user's, at its name.
    if (assembly.image.isEmpty()) end();
    built = {assembly.image, report, {{plan.reached, assembly.image_file}, assembly.listing_file}};
    return assembly.written;
}

}   // namespace basicedit
