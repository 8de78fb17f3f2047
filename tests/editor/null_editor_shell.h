#pragma once

#include "editor/editor_shell.h"

// A simulator that is never running and does nothing it is asked: for an editor
// window whose test or benchmark has no run.
struct NullEditorShell : editor::EditorShell {
    bool sim_running() const override { return false; }
    shell::SimRate sim_rate() const override { return shell::SimRate::fast; }
    void start() override {}
    void stop() override {}
    void step() override {}
    void select_rate(shell::SimRate) override {}
    void run_to_next_basic_statement() override {}
    void toggle_basic_tracking() override {}
    void disable_main_menus() override {}
    void enable_main_menus() override {}
    void clear_memory() override {}
    platform::NoticeGroup load_program_file(const QString&, const shell::BuiltImage&) override
    {
        return {};
    }
    bool notices_pending(platform::NoticeGroup) const override { return false; }
    int program_size() const override { return 0; }
    QStringList held_files() const override { return {}; }
    bool may_replace_files(shell::AnswerToken, const shell::PlannedWrites&, const QString&) override
    {
        return true;
    }
    void file_replaced(const shell::Written&, const platform::ReachedFolder&,
                       shell::AnswerToken) override
    {
    }
};
