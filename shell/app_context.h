#pragma once

#include "shell/options.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace core { struct Machine; struct InstructionRecord; }
namespace platform { class DialogService; class SettingsStore; }

namespace shell {

class Pacer;

// What the shell calls in other subsystems. Each is optional: an empty function is
// a window that is not there.
struct Services {
    std::function<QString(const core::InstructionRecord&)> instruction_text;
    std::function<QString(const core::Machine&)> trace_line;   // the last step's record
    std::function<void(const QString&)> log_viewer_add;
    std::function<void()> log_viewer_clean;
    std::function<void(const QString& path)> show_text_file;   // the text viewer
    std::function<void()> redraw_views_after_clean;
    std::function<void()> refresh_views_after_step;   // memory, ports, breakpoints
    std::function<void()> refresh_watch;
    std::function<void(bool running)> run_state_changed;   // editors' run-time menus
    std::function<void()> modules_init;
    std::function<void(core::Machine&)> more_after_step;   // editors, modules
    std::function<bool()> basic_map_valid;                 // tracking on, map valid
    std::function<bool(std::uint16_t pc)> basic_statement_at;
};

// Everything a window or model of the shell reaches: passed in, never fetched.
struct AppContext {
    core::Machine& machine;
    Options& options;
    platform::SettingsStore& settings;
    platform::DialogService& dialogs;
    Pacer& pacer;
    QString data_folder;                 // ends in "/"
    std::array<bool, 101> window_open{};
    Services services;
    QWidget* main_window = nullptr;      // owner of the pop-up notices

    // A short notice: the pop-up, or the message box while "Show Confirmations" is on.
    void notice(const QString& text, int style) const;
};

}  // namespace shell
