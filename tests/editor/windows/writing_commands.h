#pragma once

// The commands that write files, run from their windows as a user runs them.
#include "tests/editor/windows/every_editor.h"

#include "asmedit/interactive_editor_window.h"
#include "debug/log_viewer_window.h"
#include "disasm/disasm_command_ids.h"
#include "disasm/disassembler_window.h"
#include "shell/files/file_access.h"
#include "shell/files/held_files.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace every_editor_test {

struct EveryOutput : EveryEditor {
    const QByteArray basic_source = "Dim i As Integer\r\ni = 5\r\nEnd\r\n";
    const QByteArray asm_source = "\tLD A,1\r\n\tHALT\r\n";
    QString c_bas = folder + QStringLiteral("c.bas");
    QString c_asm = folder + QStringLiteral("c.asm");

    // The prompt of "Generate OBJ File Copy (Set Extension)" answered with `ext`;
    // true when it took the extension.
    bool prompt_takes(editor::SourceFileWindow& assembler, const QString& ext)
    {
        QAction* item = assembler.action(QString::fromLatin1(asmedit::cmd::menuobjcopy));
        if (item->isChecked()) item->trigger();   // switched off first: no prompt then
        dialogs.script_inputs({{ext}});
        item->trigger();
        return item->isChecked();
    }
    // A folder of c.bas and c.asm, each open in its window, and nothing else of c.
    void fresh_folder(editor::SourceFileWindow& assembler, editor::SourceFileWindow& basic)
    {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("c.*")}, QDir::Files))
            QFile::remove(folder + name);
        write(QStringLiteral("c.bas"), basic_source);
        write(QStringLiteral("c.asm"), asm_source);
        open_file(assembler, c_asm);
        open_file(basic, c_bas);
    }
};

enum class Cmd {
    assemble,
    assemble_load,
    tasm,
    compile,
    compile_assemble,
    compile_load,
    interactive_save,
    disassembler_save,
    save_memory,
    save_log,
    autosave,
};

// A command that writes files. Names are in the row's folder, "%1" the base of the
// outputs: the source's, or "new" once a read-only source went there by Save As.
struct WritingCommand {
    const char* what;
    Cmd cmd;
    const char* source;    // the file the command saves first; "" for none
    const char* target;    // the output a hazard stands at
    const char* other;     // another output of the same run; "" for a single output
    const char* witness;   // an output only a run that wrote something leaves; "" for none
    bool program_named;    // the program names the target, not the user's file dialog
    bool asks;             // a window holding the target with unsaved edits is asked first
};
const WritingCommand writing_commands[] = {
    {"Assemble", Cmd::assemble, "prog.asm", "%1.lst", "%1.hex", "%1.obj", true, true},
    {"Assemble & Load", Cmd::assemble_load, "prog.asm", "%1.lst", "%1.hex", "%1.obj", true, true},
    {"Assemble With TASM", Cmd::tasm, "prog.asm", "%1.lst", "%1.obj", "%1.obj", true, true},
    {"Compile", Cmd::compile, "prog.bas", "%1.asm", "", "", true, true},
    {"Compile & Assemble", Cmd::compile_assemble, "prog.bas", "%1.lst", "%1.hex", "%1.asm", true,
     true},
    {"Compile & Assemble & Load", Cmd::compile_load, "prog.bas", "%1.lst", "%1.hex", "%1.asm", true,
     true},
    {"interactive editor's Save Listing", Cmd::interactive_save, "", "out.asm", "", "", false,
     true},
    {"disassembler's Save Listing", Cmd::disassembler_save, "", "out.lst", "", "", false, true},
    {"Save Memory As", Cmd::save_memory, "", "out.obj", "", "", false, true},
    {"Save Log File As", Cmd::save_log, "", "out.log", "", "", false, true},
    {"autosave copy", Cmd::autosave, "prog.asm", "autosave/prog.autosave1.asm", "", "", true,
     false},
};

// Every window a writing command runs in, opened as the user opens it, and each command
// run as the user runs it.
struct WritingCommands : EveryOutput {
    editor::SourceFileWindow* assembler = nullptr;
    editor::SourceFileWindow* basic = nullptr;
    editor::SourceFileWindow* second = nullptr;   // holds what the rows put in the way
    asmedit::InteractiveEditorWindow* interactive = nullptr;
    disasm::DisassemblerWindow* disassembler = nullptr;
    debug::LogViewerWindow* log_viewer = nullptr;
    QString row;   // the row's folder, below `folder`
    int rows = 0;

    WritingCommands()
    {
        // The commands save their sources first: without a marks line the bytes stay.
        store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
        store.save_setting_long("Compiler Save Bookmarks And Breakpoints", 0);
        store.save_setting_long("Automatically Select Compiled ASM File", 0);
        // One copy: its name is known, whatever stands there.
        store.save_setting_long("Assembler Auto Save", 1);
        store.save_setting_long("Assembler Auto Save Interval", 3);
        store.save_setting_long("Assembler Auto Save Copies", 1);
        const QString stub = QStringLiteral(OUTSIDE_ASSEMBLER_STUB);
        EXPECT_TRUE(QFile::exists(stub)) << "stub assembler not found at " << stub.toStdString();
        store.save_setting("TASM Path", shell::byte_path(stub));
        store.save_setting_long("TASM time-out (unit 100ms)", 50);
        assembler = open_editor(Form::assembler_editor);
        basic = open_editor(Form::basic_editor);
        second = open_editor(Form::basic_editor_2);
        window->action(QString::fromLatin1(shell::cmd::menuinteractive))->trigger();
        interactive = dynamic_cast<asmedit::InteractiveEditorWindow*>(
            windows.window(Form::interactive_editor));
        window->action(QString::fromLatin1(shell::cmd::menudisassembler))->trigger();
        disassembler =
            dynamic_cast<disasm::DisassemblerWindow*>(windows.window(Form::disassembler));
        window->action(QString::fromLatin1(shell::cmd::menulogviewer))->trigger();
        log_viewer = dynamic_cast<debug::LogViewerWindow*>(windows.window(Form::log_viewer));
        if (!assembler || !basic || !second || !interactive || !disassembler || !log_viewer) return;
        // A listing in each window that saves one: a NOP, and a program disassembled.
        QComboBox* groups = interactive->group_list();
        const int group =
            groups->findText(QStringLiteral("General Purpose Arithmetic, CPU Control Groups"));
        groups->setCurrentIndex(group);
        emit groups->activated(group);
        QTest::mouseClick(interactive->template_cell(QStringLiteral("NOP")), Qt::LeftButton);
        QTest::mouseClick(interactive->button(QStringLiteral("command_append")), Qt::LeftButton);
        dialogs.script_files({{write(QStringLiteral("image.obj"), "\x3E\x01\x76"), 1}});
        disassembler->action(QString::fromLatin1(disasm::cmd::menuopen))->trigger();
        disassembler->action(QString::fromLatin1(disasm::cmd::menudisassemble))->trigger();
    }
    void new_row()
    {
        row = folder + QStringLiteral("row%1/").arg(++rows);
        QDir().mkpath(row + QStringLiteral("autosave"));
        options.last_path = row;
    }
    QString at(const QString& name) const { return row + name; }
    QString put(const QString& name, const QByteArray& bytes)
    {
        return write(at(name).mid(folder.size()), bytes);
    }
    static void link(const QString& from, const QString& to)
    {
        std::error_code ec;
        std::filesystem::create_symlink(shell::byte_path(to), shell::byte_path(from), ec);
        EXPECT_FALSE(ec) << from.toStdString() << ": " << ec.message();
    }
    static void trigger(QAction* a)
    {
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
    }
    editor::SourceFileWindow* commanding(const WritingCommand& c) const
    {
        switch (c.cmd) {
        case Cmd::assemble:
        case Cmd::assemble_load:
        case Cmd::tasm:
        case Cmd::autosave: return assembler;
        case Cmd::compile:
        case Cmd::compile_assemble:
        case Cmd::compile_load: return basic;
        default: return nullptr;
        }
    }
    void run(const WritingCommand& c)
    {
        const auto item = [](editor::SourceFileWindow* w, const char* name) {
            return w->action(QString::fromLatin1(name));
        };
        switch (c.cmd) {
        case Cmd::assemble: return trigger(item(assembler, asmedit::cmd::menuassemble));
        case Cmd::assemble_load: return trigger(item(assembler, asmedit::cmd::menuassembleload));
        case Cmd::tasm: return trigger(item(assembler, asmedit::cmd::menutasm));
        case Cmd::compile: return trigger(item(basic, basicedit::cmd::menucompile));
        case Cmd::compile_assemble:
            return trigger(item(basic, basicedit::cmd::menucompileassemble));
        case Cmd::compile_load: return trigger(item(basic, basicedit::cmd::menucompileload));
        case Cmd::interactive_save:
            interactive->button(QStringLiteral("command_save"))->click();
            return;
        case Cmd::disassembler_save:
            return trigger(disassembler->action(QString::fromLatin1(disasm::cmd::menusave)));
        case Cmd::save_memory: {
            // A line of text, which a window holding the file shows as it is.
            const std::string_view text = "\tNOP ; saved memory\r\n";
            std::fill(m.memory.begin(), m.memory.end(), std::uint8_t{0});
            std::copy(text.begin(), text.end(), m.memory.begin());
            return trigger(window->action(QString::fromLatin1(shell::cmd::menusave)));
        }
        case Cmd::save_log:
            if (log_viewer->records().count() == 0)
                log_viewer->logadd("1      " + std::string(98, 'A'));
            log_viewer->save_log_file();
            return;
        case Cmd::autosave:
            for (int tick = 0; tick < 3 * 4; ++tick) assembler->autosave_tick();
            return;
        }
    }
    // Another user's link: its owner is given away, which only root may do.
    static bool give_to_another_user(const QString& p)
    {
        return ::lchown(QFile::encodeName(p).constData(), 65534, 65534) == 0;
    }
};

// The windows as a command reaches them, with a moment of the test's own just before a
// command's written file is handed to them.
struct HandOverHook final : shell::FileHolders {
    shell::FileHolders& windows;
    std::function<void()> before;
    std::function<void()> after;
    explicit HandOverHook(shell::FileHolders& w) : windows(w) {}
    QStringList held_files() const override { return windows.held_files(); }
    bool may_replace_files(shell::AnswerToken token, const shell::PlannedWrites& writes,
                           const QString& command) override
    {
        return windows.may_replace_files(token, writes, command);
    }
    void file_replaced(const shell::Written& written, const platform::ReachedFolder& at,
                       shell::AnswerToken token) override
    {
        if (before) before();
        windows.file_replaced(written, at, token);
        if (after) after();
    }
    void command_ended(shell::AnswerToken token) override { windows.command_ended(token); }
};

}   // namespace every_editor_test
