#pragma once

#include "look/theme_state.h"
#include "platform/notice_group.h"
#include "shell/commands_under_way.h"
#include "shell/form.h"
#include "shell/files/held_files.h"
#include "shell/options.h"
#include "shell/result.h"
#include "shell/run/call_routes.h"
#include "shell/run/port_io.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace core {
struct Machine;
struct InstructionRecord;
}   // namespace core
namespace platform {
class DialogService;
class SettingsStore;
}   // namespace platform

namespace shell {

class Pacer;
class StepCalls;
struct BasicMap;

// What the shell calls in other subsystems. Each is optional: an empty function is
// a window that is not there.
struct Services {
    std::function<void()> log_viewer_clean;
    std::function<void(const QString& path)> show_text_file;   // the text viewer
    std::function<void(const QString& caption, const QString& text)> show_text;
    std::function<void()> watch_clear;   // the watch list, at every clear_memory
    // The watch list, after every load, with the notices of that load.
    std::function<void(platform::NoticeGroup load)> watch_build;
    std::function<void()> watch_reset_tracking;   // the watch window's write colours, at clean
    std::function<void(bool running)> run_state_changed;   // editors' run-time menus
    std::function<void()> modules_init;
    // objectterm on every external module, then their release: the program ends or
    // its settings are cleared.
    std::function<void()> modules_term;
    // The assembler editor shows a source (a BASIC editor's hand-over of a compiled
    // source), opening the window first: the given file, which it stores as "Auto Start
    // Asm File" only once it has agreed to drop its unsaved edits; empty, the file that
    // setting names.
    std::function<void(const QString& path)> show_assembler_source;
    // A compile's hand-over of the source it wrote (`written`) at `path`, within the
    // folder `at` it reached, to the open assembler editor: read there, never by `path`,
    // and only while it is that file; a window that holds it already took it when it was
    // written. `answers`: the compile's own token.
    std::function<void(const QString& path, const platform::ReachedFolder& at,
                       const platform::HeldFile& written, AnswerToken answers)>
        hand_over_assembler_source;
    // The BASIC statement map of the loaded program, or none.
    std::function<const BasicMap*()> basic_map;
    // What the step calls in the windows, editors and modules (views, marks,
    // log viewer, objectrefresh), by owner; none while those are not there.
    StepRoutes steps;
    // What IN and OUT call in the devices, terminals, prompt and modules; while none
    // has joined, the instructions read and write the port array alone.
    PortRoutes ports;
    // The Tools menu's windows by item name (`cmd::menueditor` ...): an item shows
    // only once its window has joined.
    std::function<void(const QString& item, std::function<void()> show)> add_tool;
    // Dialogs and windows other parts bring to main-window items (`cmd::menuresize`,
    // `menushortcuts`, `menuautostart`, `menueditorsetup`, `menucolors`, `menumainfont`,
    // the Help items `menuhelptopics`, `menubasiccompilerreferencemanual`,
    // `menuexternalmodulesmanual`, `menuupdates`, `menubugreport`, and
    // `cmd_quillmarn_panel`, all in shell/command_ids.h): an item shows only once its
    // dialog is here.
    std::map<QString, std::function<void()>> dialogs_by_item;
    // "Show ASCII Characters" changed: the open memory editors load again.
    std::function<void()> show_ascii_changed;
    // The silent update check, started at the end of the main window's load when
    // "Check For Updates Automatically" is 1.
    std::function<void()> check_for_updates;
    // "Basic Program Tracking" changed: the BASIC editor's menu and line marks follow.
    std::function<void()> basic_tracking_changed;
    // The help viewer, for the BASIC window: the reference manual (brought to the
    // front when it is shown already), and context help while the viewer is loaded.
    std::function<void()> show_reference_manual;
    std::function<void(const QString& ul)> focuskeyword;
    // The shortcuts panel across the main window's top, laid out again from its
    // settings: at the window's load and after its registers are arranged anew.
    std::function<void()> shortcuts_layout_main;
    // The end of the main window's load: shows it, then the remembered windows and
    // program. Without it the caller shows the window.
    std::function<void()> auto_start_windows;
    // The main window's unload, before the other windows close.
    std::function<void()> remember_open_windows;
    // The keyword lists held by the editors, rebuilt with their load logs kept while
    // `load_log_on` is set; each gives its log and empties it.
    std::function<std::string()> asm_keyword_log;
    std::function<std::string()> basic_keyword_log;
};

// The developer panel's switches: off at every start and never saved.
struct DeveloperSwitches {
    bool dev_config_bits_clip = false;
    bool dev_pin_functions_clip = false;
    bool dev_print_append = false;
    bool dev_no_crypt = false;         // the compiler's protected lines stay plain
    bool dev_debug_comments = false;   // the compiler writes its debug comment lines
    bool dev_debug_files = false;      // the compiler writes its debug text files
    // The keyword lists keep their load logs when rebuilt; on from the first log shown.
    bool load_log_on = false;
};

// Everything a window or model of the shell reaches: passed in, never fetched.
struct AppContext {
    core::Machine& machine;
    Options& options;
    platform::SettingsStore& settings;
    platform::DialogService& dialogs;
    Pacer& pacer;
    QString data_folder;   // ends in "/"
    // What the outside assembler runs under (platform/child_processes.h): the reaper
    // beside the program's executable; a test names the one its build made.
    QString reaper_program{};
    WindowOpen window_open{};
    PortDevices port_devices{};   // shared with the peripheral devices window
    Services services{};
    DeveloperSwitches developer{};
    QWidget* main_window = nullptr;   // owner of the pop-up notices
    // The files the open windows hold, for the commands that write files the program
    // names: one over the registry of the windows, set by whoever builds it.
    FileHolders* file_holders = nullptr;
    // The colour theme every window paints itself from: loaded by the main window's
    // load, changed only by the theme dialog.
    look::ThemeState theme{};
    // The commands under way that yield; the program's end waits for them.
    CommandsUnderWay commands_under_way{};

    // A short notice: the pop-up beside `owner` (the main window when none), or the
    // message box while "Show Confirmations" is on. A later notice replaces it; one of
    // the notices of a `load` (its completion, the files it passed over, its command's
    // report) waits for those before it instead, until a later load's replace them.
    void notice(const QString& text, platform::MsgStyle style, QWidget* owner = nullptr,
                std::optional<platform::NoticeGroup> load = std::nullopt) const;
    // A result's message, when it has one: a notice as above, or the message box.
    template <class T>
    void show(const Result<T>& r, QWidget* owner = nullptr,
              std::optional<platform::NoticeGroup> load = std::nullopt) const
    {
        show_message(r.message, r.style, r.kind, owner, load);
    }
    void show_message(const std::string& message, platform::MsgStyle style, MsgKind kind,
                      QWidget* owner = nullptr,
                      std::optional<platform::NoticeGroup> load = std::nullopt) const;
};

}   // namespace shell
