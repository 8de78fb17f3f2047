#pragma once

#include "editor/build_load.h"
#include "editor/editor_shell.h"
#include "basic/compiler_state.h"
#include "basicedit/basic_options.h"
#include "shell/files/output_plan.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace shell {
struct AppContext;
}   // namespace shell

// Compile (F7), Compile & Assemble (F8) and Compile & Assemble & Load (F9) of the
// BASIC editor, driven through two small interfaces, so that they run with or
// without a window:
//
//   BasicCompileCommands commands(ctx, window, shell);
//   commands.compile_assemble_load();     // the compiler, the assembler, the loader
//   commands.busy();                       // a command is under way (it yields)
//
// One command at a time: another asked for meanwhile is refused. F9 during a run
// asks the run to stop once and goes on when the run has ended.
namespace basicedit {

// What the commands ask of the BASIC editor window.
class BasicCompileWindow {
public:
    virtual ~BasicCompileWindow() = default;

    virtual bool editor_empty() const = 0;
    virtual std::string editor_bytes() const = 0;
    // The full path of the window's file; "" while the text has none.
    virtual QString source_path() const = 0;
    // Save As; false when it was cancelled or failed.
    virtual bool save_source_as() = 0;
    // Writes the text to its file with the marks as the window keeps them, and gives
    // `reached` the folder the save reached (its folders held open), where the command
    // goes on working; on a failure the window has said so, and the text and the old
    // file stay.
    virtual bool save_source(platform::ReachedFolder& reached) = 0;
    virtual CompilerOptionValues compiler_options() const = 0;

    virtual void set_editing_enabled(bool on) = 0;
    virtual void set_menus_enabled(bool on) = 0;   // the window's four menus
    virtual void clear_line_marks() = 0;
    virtual void mark_line(int line) = 0;
    virtual void goto_line(int line) = 0;
    virtual void hpanel_hide() = 0;
    virtual void show_warnings_box(bool visible) = 0;
    virtual void explorer_rebuild() = 0;   // the source explorer, when it is shown
    // The compile progress box: shown or hidden, its text and bar (0 to 100).
    virtual void show_progress(bool visible) = 0;
    virtual void set_progress(const QString& text, int value) = 0;
    // An included BASIC file with an error, shown in the second editor.
    virtual void show_include_file(const QString& path, int line) = 0;
    virtual void notice(const QString& text) = 0;
    // A notice of the load `load`, in turn after its other notices (platform::NoticeGroup).
    virtual void load_notice(const QString& text, platform::NoticeGroup load) = 0;
    // The assembler editor brought up: showing `source` when one is given (stored as
    // "Auto Start Asm File" once an open window agreed to show it), else as it is (a
    // closed one opens as its Tools item opens it).
    virtual void open_assembler_editor(const QString& source) = 0;
    // The compiler-warnings viewer with these warnings, or closed.
    virtual void show_warnings_viewer(const QString& warnings) = 0;
    virtual void close_warnings_viewer() = 0;
};

class BasicCompileCommands : public QObject {
    Q_OBJECT
public:
    enum class Command { compile, assemble, load };

    BasicCompileCommands(shell::AppContext& ctx, BasicCompileWindow& window,
                         editor::EditorShell& shell);

    void compile() { run(Command::compile); }
    void compile_assemble() { run(Command::assemble); }
    void compile_assemble_load();
    // The run control has ended a run: a pending F9 goes on once its loop has returned.
    void run_ended();
    // "Open Assembler Editor": with "Automatically Select Compiled ASM File" on and a
    // source with a file, the assembler editor shows the compiled source.
    void open_assembler();
    // The last compilation's reports in the text viewer.
    void show_user_variables();
    void show_instruction_usage();
    // The warnings box clicked: the viewer shows the last compilation's warnings while
    // there are some and "Show Warnings" is on; otherwise it closes.
    void show_warnings();
    // The box was hidden: the viewer of its warnings goes with it.
    void warnings_box_hidden();

    // A command is under way, or what F9 does after its load's notices waits for them.
    bool busy() const { return m_busy || m_after_load.waiting(); }
    bool load_pending() const { return m_retry.pending(); }
    // The state of the last compilation: its warnings and reports.
    basic::CompilerState& compiler() { return m_state; }

    // The progress box's bar for a progress text: the leading digits after its
    // first three blanks in a row; -1 when the text has none.
    static int progress_value(const QString& text);
    // The report of F8: the compiler's message and the files the assembly wrote (a
    // file it could not write is not named: its box said why), CR LF between lines.
    static QString assembly_report(const QString& result,
                                   const std::vector<assembler::AssemblyOutput>& written);
    // The generated assembler source of a BASIC source: the same folder,
    // basic::compiled_asm_name.
    static QString compiled_asm_path(const QString& bas_path);
    // F9's last line: "Total n (kK) bytes loaded."
    static QString loaded_line(int program_size);

signals:
    void finished();   // a command has ended, whichever way

private:
    struct Busy;
    // What F9 loads once its plan has run: the image its assembly wrote (empty for
    // none) and the report that follows the load.
    struct Built {
        QString image;
        QString report;
        shell::BuiltImage written;   // what it wrote to load, in the folder it was written in
    };
    void run(Command c);
    // Asks, saves and compiles over the command's plan; F9 then loads what it built.
    void compile_stage(Command c);
    void compile_source(const shell::OutputPlan& plan, std::string& result);
    // The compilation and the assembly, once the plan was asked and the source saved.
    shell::WrittenFiles write_outputs(Command c, const shell::OutputPlan& plan, Built& built);
    void load_image(const Built& built);
    void goto_error_line();
    // `compiled`, the compiled source written within the folder the command `plan`
    // reached, becomes the assembler editor's as the options say, read there. It comes
    // after everything the command writes, so nothing the window saves at the hand-over
    // is written over by it.
    void select_compiled_asm(const QString& compiled, const shell::OutputPlan& plan);
    // What the command writes from the BASIC source: the compiled source first, then
    // the assembler's listing, image, HEX file and OBJ copy, from the basis the plan
    // carries (Compile & Assemble, F9).
    shell::OutputPlan output_plan(Command c, const QString& bas_path) const;
    // The compiled source of a plan (its first output).
    static QString compiled_output(const shell::OutputPlan& plan);
    // The compiled source is still the file the compiler wrote and holds what it wrote
    // (read within `at`, where the command wrote it); otherwise the user is told.
    bool output_kept(const QString& compiled, const platform::ReachedFolder& at);
    void help_to_improve_note();
    void progress_show();
    void progress_msg(const QString& text);
    void progress_hide();
    bool progress_on() const;
    void yield();

    shell::AppContext& m_ctx;
    BasicCompileWindow& m_window;
    editor::EditorShell& m_shell;
    basic::CompilerState m_state;
    bool m_busy = false;
    editor::StopThenRetry m_retry{m_shell, [this] { compile_assemble_load(); }};
    editor::AfterLoadNotices m_after_load;
    bool m_progress_on = true;
    int m_bar = 0;
};

}   // namespace basicedit
