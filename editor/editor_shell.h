#pragma once

#include "shell/run/sim_rate.h"

#include <QString>
#include <QStringList>

// What the editor windows and their commands ask of the simulator shell: the run
// control's commands and state, the program loader with its menu disablers, and the
// files the open editor windows hold.
namespace editor {

class EditorShell {
public:
    virtual ~EditorShell() = default;

    virtual bool sim_running() const = 0;
    virtual shell::SimRate sim_rate() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void step() = 0;
    virtual void select_rate(shell::SimRate rate) = 0;
    virtual void run_to_next_basic_statement() = 0;
    // The main window's "Basic Program Tracking" command, as its own item runs it.
    virtual void toggle_basic_tracking() = 0;

    virtual void disable_main_menus() = 0;
    virtual void enable_main_menus() = 0;
    virtual void clear_memory() = 0;
    virtual void load_program_file(const QString& path) = 0;
    virtual bool program_loading() const = 0;
    virtual bool info_popup_open() const = 0;
    // The size of the program the loader last loaded, for F9's report.
    virtual int program_size() const = 0;

    // The files the open editor windows hold, by full path: an assembly's stale-output
    // deletion and its OBJ copy keep off them.
    virtual QStringList held_files() const = 0;
    // Before `command` ("The compilation") writes `paths`, its outputs, each replacing
    // what stands at its name (never written through a link): each open editor window
    // whose file that changes (its own file, or a link on its way, stands there) and
    // that has unsaved edits asks whether to save them under another name first. A
    // window holding another hard link to an output is not asked: its file keeps its
    // bytes. False when the user keeps the edits (Cancel, that Save As cancelled or
    // failed, or saved where one of `paths` would write over it): the command then
    // writes nothing. A command asks before its first write, and again when a name
    // changed since (its source saved under another name).
    virtual bool may_replace_files(const QStringList& paths, const QString& command) = 0;
    // `path` was written after that question: the windows whose edits gave way read it.
    virtual void file_replaced(const QString& path) = 0;
};

}   // namespace editor
