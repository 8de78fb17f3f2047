#pragma once

#include "basicedit/basic_compile_commands.h"
#include "shell/files/basic_map.h"
#include "tests/editor/null_editor_shell.h"
#include "shell/files/file_access.h"
#include "shell/files/program_images.h"
#include "platform/safe_file.h"

#include <QFile>
#include <string>
#include <vector>

// The BASIC editor window as the compile commands see it: a text, its file, and a
// record of what the commands did to it.
struct FakeBasicWindow : basicedit::BasicCompileWindow {
    std::string text;
    QString path;           // "" while untitled
    QString save_as_path;   // what Save As chooses; "" cancels
    basicedit::CompilerOptionValues options;
    std::vector<std::string> calls;
    std::vector<QString> notices;
    bool menus_enabled = true, editing_enabled = true, warnings_shown = false;
    QString include_path;
    int include_line = 0;
    std::function<void()> on_save;   // runs inside save_source
    // Runs at each progress text, where the commands let events through.
    std::function<void(const QString&)> on_progress;

    bool editor_empty() const override { return text.empty(); }
    std::string editor_bytes() const override { return text; }
    QString source_path() const override { return path; }
    bool save_source_as() override
    {
        calls.push_back("save_as");
        if (save_as_path.isEmpty()) return false;
        path = save_as_path;
        platform::ReachedFolder at;
        return save_source(at);
    }
    // As the window saves: through the safe writer, which gives the folder it reached.
    bool save_source(platform::ReachedFolder& reached) override
    {
        calls.push_back("save");
        if (on_save) on_save();
        platform::WrittenFile written;
        if (!platform::write_file_safely(shell::byte_path(path), text, nullptr, &written))
            return false;
        reached = std::move(written.at);
        return true;
    }
    basicedit::CompilerOptionValues compiler_options() const override { return options; }
    void set_editing_enabled(bool on) override { editing_enabled = on; }
    void set_menus_enabled(bool on) override { menus_enabled = on; }
    void clear_line_marks() override { calls.push_back("clear_line_marks"); }
    void mark_line(int line) override { calls.push_back("mark_line " + std::to_string(line)); }
    void goto_line(int line) override { calls.push_back("goto_line " + std::to_string(line)); }
    void hpanel_hide() override {}
    void show_warnings_box(bool visible) override { warnings_shown = visible; }
    void explorer_rebuild() override { calls.push_back("explorer_rebuild"); }
    void show_progress(bool) override {}
    void set_progress(const QString& text, int) override
    {
        if (on_progress) on_progress(text);
    }
    void show_include_file(const QString& p, int line) override
    {
        include_path = p;
        include_line = line;
    }
    void notice(const QString& t) override { notices.push_back(t); }
    // A load's notice is recorded as the others are, its group beside it.
    std::vector<platform::NoticeGroup> notice_loads;
    void load_notice(const QString& t, platform::NoticeGroup load) override
    {
        notices.push_back(t);
        notice_loads.push_back(load);
    }
    void open_assembler_editor(const QString& source) override
    {
        calls.push_back(source.isEmpty() ? "open_assembler_editor"
                                         : "open_assembler_editor with " + source.toStdString());
    }
    void show_warnings_viewer(const QString&) override { calls.push_back("show_warnings_viewer"); }
    void close_warnings_viewer() override { calls.push_back("close_warnings_viewer"); }
};

// The shell with the real loader and statement map; a run is a flag.
struct FakeBasicShell : NullEditorShell {
    core::Machine& machine;
    shell::LoadedProgram loaded;
    shell::BasicMap map;
    std::string open_bas;   // the BASIC editor's file, for the map
    bool running = false;
    int stops = 0, loads = 0;
    bool notices_showing = false;   // the loads' notices are still on the screen
    QStringList asked;              // every file a command asked the windows about

    explicit FakeBasicShell(core::Machine& m) : machine(m) {}
    bool sim_running() const override { return running; }
    shell::SimRate sim_rate() const override { return shell::SimRate::slow; }
    void start() override { running = true; }
    void stop() override { ++stops; }
    void clear_memory() override { shell::clear_memory(machine, loaded); }
    platform::NoticeGroup load_program_file(const QString& path,
                                            const shell::BuiltImage& built) override
    {
        ++loads;
        if (shell::load_program_file(machine, loaded, shell::byte_path(path), 0, &built.image))
            map = shell::build_basic_map(loaded.program_file, open_bas);
        return {static_cast<std::uint64_t>(loads)};
    }
    bool notices_pending(platform::NoticeGroup load) const override
    {
        return notices_showing && load.load == static_cast<std::uint64_t>(loads);
    }
    int program_size() const override { return loaded.program_size; }
    bool may_replace_files(shell::AnswerToken, const shell::PlannedWrites& writes,
                           const QString&) override
    {
        asked += shell::paths_of(writes);
        return true;
    }
};
