#pragma once

#include "editor/autosave_options.h"
#include "editor/file_stamp.h"
#include "editor/help_panel_list.h"
#include "editor/source_pane_commands.h"
#include "editor/source_file_kind.h"
#include "editor/window_file.h"
#include "platform/autosave.h"
#include "platform/path_walk.h"
#include "platform/source_marks.h"
#include "shell/files/held_files.h"
#include "shell/run/sim_rate.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QWheelEvent;

namespace platform {
class SourceEditor;
}   // namespace platform

namespace editor {

class EditorShell;
class HelpPanelWidget;

// A window holding one source file in its source pane: the file by its full path,
// named in the caption; New, Open, Save and Save As with the saved notice and the
// overwrite question; the Yes/No/Cancel question over unsaved edits; Print; Find,
// Replace All and Comment/Uncomment; autosave; the run items that drive the
// simulator through the EditorShell; bookmarks and breakpoints with their options;
// the help panel over the source pane and its switch; focus-with-mouse-move. Each
// editor describes itself with a SourceFileKind and overrides the hooks below
// where it does more.
class SourceFileWindow : public shell::ToolWindowOf<QMainWindow>, public shell::FileHolder {
    Q_OBJECT
public:
    SourceFileWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::Form form,
                     const SourceFileKind& kind, EditorShell& shell, QWidget* parent);

    // Unsaved edits are offered for saving first (Yes, No, Cancel); Cancel, or a
    // cancelled or failed save, keeps the window and the edits. A window that agreed
    // in this round of questions (a quit) is not asked again in it unless its text
    // or marks changed since.
    bool query_close() override;
    // The text differs from what was last read or saved, or the marks do while Save
    // writes them into the file.
    bool modified() const;
    // How the questions over unsaved work name this window.
    virtual QString window_name() const;
    // Scrolls the source pane by its own step.
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // File commands. Save and Save As return true when the source was written, and
    // give `reached` the folder the save's walk reached (its folders held open), for the
    // command that asked for the save to go on working there.
    void new_source();
    void open_source();
    bool save_source(platform::ReachedFolder* reached = nullptr);
    bool save_source_as(platform::ReachedFolder* reached = nullptr);
    void print_source();

    // Edit commands.
    void find();
    void find_next();
    void replace_all();
    void comment_uncomment();

    // Autosave: a tick every 15 s (shorter in tests) counts towards the interval; a
    // copy is written then only while the text differs from the file as read or saved
    // and from the newest copy. A copy written nowhere is told once, in a pop-up,
    // until a copy is written again (or the window or Auto Save starts again).
    void toggle_autosave();
    void autosave_tick();
    void set_autosave_tick_ms(int ms);
    bool autosave_running() const { return m_autosave_timer.isActive(); }
    // Where the next copy goes: the folder "autosave" beside the file, or for an
    // untitled text in the data folder.
    QString autosave_folder() const;
    std::filesystem::path data_autosave_folder() const;

    void toggle_focus_mousemove();
    void apply_focus_mousemove();

    // The run items: Start refuses during a run; Stop, Step and the Resume items
    // refuse as the window's RunItemGuards say; otherwise each forwards to the run.
    void start_simulation();
    void stop_simulation();
    void step_simulation();
    void resume_with(shell::SimRate rate);

    // The marks options on the menus and the pane: the checks, each kind's submenu
    // and items (their keys too) on or off with it, a disabled kind's marks gone.
    void apply_marks_options();
    void show_marks_info();

    // The help panel over the source pane's right edge.
    void hpanel_show(const HelpPanelFill& fill);
    void hpanel_hide();
    // Sizes and places the panel: near the top for choices, else near the bottom.
    void hpanel_layout();
    void hpanel_wheel(int rotation);
    // The navigate button: 1 lists the bookmarks, 2 the breakpoints.
    void navigate(int button);
    bool hpanel_visible() const { return m_hpanel_visible; }
    HelpPanelKind hpanel_kind() const { return m_hpanel_kind; }
    const HelpPanelList& hpanel() const;
    QLabel* hpanel_line(int i) const;
    HelpPanelWidget* help_panel() const { return m_hpanel; }
    bool hpanel_enabled() const { return m_hpanel_enabled; }
    HelpColourMode hpanel_colour_mode() const { return m_hpanel_colour_mode; }
    void read_help_panel_switch();
    // Switches the help panel and, when it is now on, asks its colour mode.
    void toggle_help_panel(const QString& item);

    // The file's full path; empty while the text has none.
    QString file_path() const { return m_file.path(); }
    // What the window knows of its file: where it stood, the way to it, what it held.
    const WindowFile& file_record() const { return m_file; }
    // Its name; "UNTITLED" for none.
    QString file_name() const { return m_file.file().name(); }
    bool untitled() const;

    platform::SourceEditor* source_pane() const { return m_source; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    QMenu* menu(const QString& name) const { return m_named.menu(name); }

    // Stands in for the printer dialog and the printer (tests); empty: the printer.
    std::function<void(const QString& title, const QString& text)> print_text;

    // The file, as the commands that write files see it; empty while untitled.
    QString held_file() const override;
    // Whether writing `output` changes the window's file, by its path walked now.
    bool holds(const platform::WalkEnd& output) const override;
    // Another command (`command`, "The compilation") is about to write its `outputs`,
    // one of them at this window's file, doing what `does` says there. With unsaved
    // edits the window asks first whether to save them under another name (Yes runs
    // Save As), saying what the command does; where the write will be refused it asks
    // nothing. False while they are to stay: Cancel, or a Save As cancelled, failed or onto a file one of the outputs
    // would write over (the same file, a link to it, another output), which the window
    // says: the command did not run. Edits that give way do so for that command
    // (`token`) alone.
    bool may_give_way(const QString& command, const QStringList& outputs, shell::WriteDoes does,
                      shell::AnswerToken token) override;
    // The command `token` wrote over the file (`name` in the folder `at` it reached): a
    // text without unsaved edits, or whose edits gave way to that command (No) and did
    // not change since, is read anew there, its caret and first visible line kept where
    // the new text has them; a text with edits it kept is held as differing from the
    // file, so that closing asks. Where the window's own save since is what stands at the
    // name, it keeps its text, edits and record: the file is its own. A file that cannot
    // be read, or is no longer the one written, changes nothing (take_file).
    void take_replaced_file(const platform::ReachedFolder& at, const std::string& name,
                            const platform::HeldFile& written, shell::AnswerToken token) override;
    void command_ended(shell::AnswerToken token) override { m_file.command_ended(token); }

protected:
    const SourceFileKind& kind() const { return m_kind; }
    // The question before unsaved edits are dropped: true to go on, false to keep them.
    bool may_discard_edits();
    // Whether a read is of the window's own file again (Reload, a command's hand-over)
    // or of another file it switches to (Open, the compiled source).
    enum class Reading { another_file, own_file };
    // Reads `path` (bare line feeds made CR LF first) into the emptied pane and names
    // the window after it; false, with the previous text and name kept, when it
    // cannot be read. Its own file that cannot be read is no longer the text's: the
    // next save asks before writing over it.
    bool load_path(const QString& path, Reading reading = Reading::another_file);
    // The same where the window reads a file without the user choosing it (Reload, the
    // auto-start file): the window's own file read again keeps the caret and the first
    // visible line, as far as the new text reaches.
    bool reload_path(const QString& path);
    // A file a command wrote (`written`), `name` in the folder `at` it reached, read there
    // (never by `path`, which names it; never through a link at the name) into the
    // window, its place kept with `keep_place`. One that cannot be read, or that is no
    // longer the file written (anything else has taken the name), changes nothing of the
    // window's text; the window's own file (`reading`) is now another: that is told once,
    // and the next save asks before writing over it. Another file not read leaves the
    // window's own as it was.
    bool take_file(const platform::ReachedFolder& at, const std::string& name,
                   const platform::HeldFile& written, const QString& path, bool keep_place,
                   Reading reading = Reading::own_file);
    // How the window's edits stand with the command `token`: it was not asked over
    // them; they gave way and are as they were then; or they changed since.
    WindowFile::Answer gave_way(shell::AnswerToken token) const;
    // The window's file (empty: none) and the caption naming it.
    void set_file(const QString& path);
    // Every write of the window's own file: Save, Save As, an assembly, an outside
    // tool's run. Over the window's file it first asks when another window or program
    // wrote it since; then it writes the text (with the marks line when marks travel
    // in the file), records the bytes written as the file's state and marks the text
    // saved. A failure says why and leaves the old file whole and the edits unsaved;
    // for a file the writer refuses untouched (read-only, or in a folder where it may
    // not be replaced) it offers Save As. True when the text was written; file_path()
    // then names the file it went to, and `reached` (when given) the folder the write
    // reached.
    bool write_source(const QString& path, platform::ReachedFolder* reached = nullptr);
    // Empties the pane and its marks and leaves the window untitled, with no record
    // of a file: nothing is unsaved after it.
    void clear_source();
    // Prints a pane's text under `title`, its refusals said: an untitled source, an empty
    // pane (`empty`, then `empty_text`). The text is made only to be printed.
    void print_pane(bool empty, const std::function<QString()>& text, const QString& title,
                    const QString& empty_text);
    void notice(const QString& text);

    // New, Open, Save, Save As and Print (under `print_caption`) on the File menu;
    // `after_open` adds the window's own items between Open and Save.
    QMenu* build_file_menu(const QString& print_caption,
                           const std::function<void(QMenu*)>& after_open = {});
    // Undo, Redo, Copy, Cut, Paste, Find, Find Next and Replace All on `edit`.
    void add_edit_commands(QMenu* edit);
    void add_comment_command(QMenu* edit);
    QAction* add_autosave_command(QMenu* options);
    QAction* add_focus_mousemove_command(QMenu* options);
    // Start, Stop, (Step,) and the three Resume items on `menu`.
    void add_run_items(QMenu* menu, bool with_step);
    QAction* add_step_item(QMenu* menu);
    // The Bookmarks and Breakpoints submenus on `edit`, the marks column's clicks and
    // the navigate button; the Breakpoints submenu is returned.
    QMenu* add_marks_menus(QMenu* edit);
    // Enable Bookmarks, Enable Breakpoints and the item that saves the marks in the
    // file (`save_caption`): each switches its option, stores it and applies them all.
    void add_marks_options(QMenu* options, const char* save_caption);
    void add_marks_info_command(QMenu* options);
    void read_autosave_settings();
    void stop_autosave() { m_autosave_timer.stop(); }
    void read_focus_mousemove();
    void read_marks_options();
    // The wheel turns over `w` go to mouse_wheel.
    void take_wheel_of(QWidget* w);
    bool eventFilter(QObject* o, QEvent* e) override;
    // A wheel turn over the window goes to mouse_wheel; true when it was taken.
    bool wheel_turned(QWheelEvent* e);

    // What a window does more. A command refused (an assembly under way) stops here.
    virtual bool before_file_command() { return true; }
    // The folder a file dialog starts in, and where its choice is kept: the shared
    // last path, unless the window keeps its own.
    virtual QString dialog_folder() const;
    virtual void remember_folder(const QString& folder);
    // Open refuses a file the window does not edit (it says why); true to go on.
    virtual bool accept_source_path(const QString&) { return true; }
    // Marks travel in the file (the marker line) when true.
    virtual bool marks_in_file() const { return false; }
    // The window's own marks and other panes, emptied before a new text comes.
    virtual void clear_marks() {}
    // Just before the window's file is written.
    virtual void before_write() {}
    // A file was read into the pane.
    virtual void file_loaded() {}
    // A file was opened, saved or the text emptied; empty path for a new text.
    virtual void file_changed() {}
    // Focus with mouse move was set on the source pane; other panes follow here.
    virtual void focus_mousemove_applied(bool) {}
    // The breakpoints changed: the run's addresses follow.
    virtual void breakpoints_changed() {}
    // The columns the panes show for the marks options: the marks column while
    // either kind is on.
    virtual void apply_marks_column();
    // The mouse moved over the help panel.
    virtual void hpanel_hovered() {}

    EditorShell& m_shell;

    shell::NamedActions m_named{menuBar()};
    platform::SourceEditor* m_source = nullptr;
    // The file, what the window last read from or wrote to it, and what it agreed to.
    WindowFile m_file;
    QString m_last_find_text;
    bool m_focus_mousemove = true;
    bool m_bookmarks_enabled = true;
    bool m_breakpoints_enabled = true;
    bool m_save_marks = true;
    bool m_hpanel_enabled = true;
    HelpColourMode m_hpanel_colour_mode = HelpColourMode::original;

private:
    void build_help_panel();
    void hpanel_click(int line);
    void popup(const QString& text);

    platform::SourceMarks pane_marks() const;
    // The marks Save writes: the pane's, and those of a kind switched off as the file
    // holds them.
    platform::SourceMarks file_marks() const;
    // The end of a question that names this window and `path` ("UNTITLED" for none).
    QString named_file(const QString& path) const;
    // write_source without the Save As it may lead to: `another_name` when the file
    // was refused and the user chose to save the text under another name.
    enum class WriteEnd { written, failed, another_name };
    WriteEnd write_file(const QString& path, platform::ReachedFolder* reached);
    // The text read (`file`) takes the pane's place, the window named after `path`.
    void show_read(const SourceFileRead& file, const QString& path,
                   std::optional<platform::FileIdentity> identity);
    // Why a read of the window's own file failed: Reload (said each time: the text may no
    // longer be the file's), or a command's new file at its name not taken (said the
    // first time since the window last read or wrote it: the text is no longer the
    // file's).
    enum class Unread { reload, replaced };
    // A read of `path`, the window's own file, failed with `file`'s message: said with
    // what it means for the text; the next save asks.
    void tell_unread(const shell::Result<SourceFileRead>& file, const QString& path, Unread why);
    // A kind of marks switched on again gets back the marks its file holds.
    void restore_file_marks(MarkKind kind);

    const SourceFileKind& m_kind;
    std::vector<QObject*> m_wheel_sources;
    AutosaveOptions m_autosave_options;
    platform::AutosaveState m_autosave;
    QTimer m_autosave_timer;
    int m_autosave_tick_ms = 15000;
    bool m_autosave_nowhere_told = false;   // a copy written nowhere was told
    std::uint64_t m_agreed_round = 0;
    QByteArray m_agreed_text;
    platform::SourceMarks m_agreed_marks;
    HelpPanelWidget* m_hpanel = nullptr;
    HelpPanelKind m_hpanel_kind = HelpPanelKind::note;
    bool m_hpanel_visible = false;
};

}   // namespace editor
