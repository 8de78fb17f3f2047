#pragma once

#include "platform/notice_group.h"
#include "platform/path_walk.h"
#include "shell/files/held_files.h"
#include "shell/files/program_images.h"
#include "shell/run/sim_rate.h"

#include <QString>
#include <QStringList>

// What the editor windows and their commands ask of the simulator shell: the run
// control's commands and state, the program loader with its menu disablers, and the
// files the open windows hold (shell::FileHolders).
namespace editor {

class EditorShell : public shell::FileHolders {
public:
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
    // The image a build command wrote (`built`, in the folder it reached) is read by its
    // name within that folder, never by `path` again, and only while it is that file, and
    // so is the listing it wrote beside it. Gives the group of the load's notices.
    virtual platform::NoticeGroup load_program_file(const QString& path,
                                                    const shell::BuiltImage& built) = 0;
    // True while a notice of that load is showing or waiting its turn.
    virtual bool notices_pending(platform::NoticeGroup load) const = 0;
    // The size of the program the loader last loaded, for F9's report.
    virtual int program_size() const = 0;
};

}   // namespace editor
