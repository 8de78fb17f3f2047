#pragma once

#include "asm/assembler.h"
#include "platform/autosave.h"
#include "shell/files/source_file.h"
#include "asmedit/autosave_options.h"
#include "asmedit/code_tracking.h"
#include "asmedit/keyword_list.h"
#include "shell/run/tracking_stops.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QByteArray>
#include <QMainWindow>
#include <map>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;

namespace platform {
class SourceEditor;
}   // namespace platform
namespace shell {
struct AppContext;
}   // namespace shell

namespace asmedit {

class AsmEditorShell;

// The assembler editor: the source pane above the read-only listing pane, the
// splitter between them, the progress frame of an assembly, and the File, Edit,
// Tools and Options menus. Its source is a file by its full path, named in the
// caption; the shared last path is only where its file dialogs start.
class AssemblerEditorWindow : public shell::ToolWindowOf<QMainWindow> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::assembler_editor;

    AssemblerEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                          AsmEditorShell& shell);

    // Unsaved edits are offered for saving first; a cancelled question or Save As
    // keeps the window and the edits.
    bool query_close() override { return may_discard_edits(); }

    // Called by the shell and other windows.
    void prepare_assembler_edit_menu();
    void autostartload();
    // The keyword list rebuilt (into the source pane while the window is open) with
    // its load log kept while the developer's load logs are on; the log, taken out.
    std::string keyword_load_log();
    // Another window's hand-over: the window loads when closed, then shows the source
    // named by "Auto Start Asm File", asking first about unsaved edits.
    void show_source_from_setting();
    void disable_assembler_menus();
    void enable_assembler_menus();
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // File commands. Save and Save As return true when the source was written.
    void new_source();
    void open_source();
    void reload_source();
    bool save_source();
    bool save_source_as();
    void print_source();
    void print_listing();

    // Edit commands.
    void find();
    void find_next();
    void replace_all();
    void comment_uncomment();

    // Tools commands and error marks.
    void assemble();
    void assemble_and_load();
    void go_to_next_error();
    void clear_error_marks();

    // Output options.
    void toggle_gen_hex();
    void toggle_obj_copy();
    void change_obj_fill();
    void change_obj_start();

    // Bookmarks, source breakpoints and the help panel.
    void assembler_breakpoints();
    std::span<const int> asm_break_addrs() const { return m_break_addrs; }
    void apply_marks_options();
    void hpanel_show(int lines, int kind);
    void hpanel_hide();
    bool hpanel_visible() const { return m_hpanel_visible; }
    const HelpPanelList& hpanel() const { return m_hpanel; }
    QLabel* hpanel_line(int i) const;
    void navigate(int button);

    // Code tracking: the step's calls, while the window is open.
    bool asm_tracking_valid() const;
    int asm_line_of_address(std::uint16_t a) const;
    int asm_row_of_address(std::uint16_t a) const;
    void marks_clear();
    void marks_set(std::uint16_t address);
    void marks_set_next(std::uint16_t address);
    // Where a run of steps at Ultimate must end for these calls (shell::TrackingStops).
    const std::uint8_t* asm_tracking_stops();
    void set_marks_column_mode();
    void toggle_tracking();
    void toggle_mark_next();
    void toggle_keep_in_focus();
    void change_display_mode();

    // Format Code, autosave, the outside assembler, Editor Setup.
    void format_code();
    void toggle_autosave();
    void autosave_tick();
    void set_autosave_tick_ms(int ms);   // 15 s; shorter in tests
    // Where the next autosave copy goes: beside the source, or for an untitled
    // source in the data folder.
    QString autosave_folder() const;
    bool autosave_running() const { return m_autosave_timer.isActive(); }
    void assemble_with_tasm();
    void change_tasm_path();
    void change_tasm_options();

    // Stands in for the printer dialog and the printer (tests); empty: the printer.
    std::function<void(const QString& title, const QString& text)> print_text;

    platform::SourceEditor* source_pane() const { return m_source; }
    platform::SourceEditor* listing_pane() const { return m_listing; }
    QFrame* progress_frame() const { return m_progress; }
    QWidget* splitter() const { return m_splitter; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    QMenu* menu(const QString& name) const { return m_named.menu(name); }
    QString file_name() const { return m_file.name(); }
    // The source's file, full path; empty while untitled.
    QString file_path() const { return m_file.path; }
    // The last assembly: its error list and address tables.
    const assembler::Assembly* last_assembly() const { return m_assembly.get(); }
    bool retry_armed() const { return m_retry.isActive(); }
    bool assembling() const { return m_assembling; }
    int wheel_target() const { return m_wheel_target; }

protected:
    // Its settings, both panes set up, the last source reopened.
    void on_load() override;
    void on_unload() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class SplitterBar;

    void build_menus();
    void init_assembler_window();
    void set_up_pane(platform::SourceEditor* pane, bool listing);
    void connect_panes();
    void apply_focus_mousemove();
    void layout_panes();
    void splitter_moved(int y_in_splitter);
    void notice(const QString& text);
    void popup(const QString& text);
    // The window's file (empty: none) and the caption naming it.
    void set_file(const QString& path);
    bool untitled() const { return m_file.untitled(); }
    // A source without a name is saved under one first (Save As); false while it has none.
    bool name_source();
    QString base_name() const;
    // The folder of the source, where its outputs go.
    QString source_folder() const { return m_file.folder(); }
    // The question before unsaved edits are dropped: true to go on, false to keep them.
    bool may_discard_edits();
    void clear_panes();
    // Shows a source read from its file: the file, the panes cleared, its text.
    void show_source_file(const QString& path, const QByteArray& bytes);
    bool write_source(const QString& path);
    std::optional<int> run_assembly();
    void show_error_marks();
    void delete_outputs();
    void read_output_options();
    void build_marks_menus();
    void build_help_panel();
    void build_tool_menus();
    void read_autosave_settings();
    std::filesystem::path data_autosave_folder() const;
    QString tasm_program();
    QString stored_tasm_path() const;
    // The file chooser for the outside assembler; the chosen file is stored. Empty
    // when nothing (or no file) was chosen, which the user is told.
    QString choose_tasm_path(const QString& preset);
    void hpanel_fill();
    void hpanel_layout();
    void hpanel_wheel(int notches);
    void hpanel_click(int i);
    void toggle_option(int& value, const char* setting, const char* action_name);
    void check_tables_against_memory();
    void print_pane(platform::SourceEditor* pane, const QString& title, const QString& empty_text);

    AsmEditorShell& m_shell;
    shell::SourceFile m_file;
    platform::SourceEditor* m_source = nullptr;
    platform::SourceEditor* m_listing = nullptr;
    QWidget* m_splitter = nullptr;
    QFrame* m_progress = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QAction* m_goto_error = nullptr;
    shell::NamedActions m_named{menuBar()};
    QTimer m_retry;
    AsmKeywordList m_keywords;
    std::unique_ptr<assembler::Assembly> m_assembly;

    bool m_assembling = false;   // an assembly yields: its commands wait for it to end
    QString m_last_find_text;
    int m_wheel_target = 0;
    bool m_resize_busy = false;
    bool m_splitter_dragging = false;
    int m_splitter_grab_y = 0;
    int m_focus_mousemove_on = 1;
    int m_save_marks = 1;
    int m_bookmarks_enabled = 1;
    int m_breakpoints_enabled = 1;
    int m_asm_tracking = 1;
    int m_asm_mark_next = 1;
    int m_asm_keep_in_focus = 1;
    int m_tracking_display_mode = 3;
    int m_asm_mark_address = 0;
    bool m_listing_tracking_marks = false;
    // Set when an assembly during a run made tables that do not describe the program
    // in memory: nothing is marked until the run ends.
    bool m_tables_stale_for_run = false;
    AutosaveOptions m_autosave_options;
    int m_autosave_tick_ms = 15000;
    platform::AutosaveState m_autosave;
    QTimer m_autosave_timer;
    QString m_tasm_options;

    std::vector<int> m_break_addrs;
    shell::TrackingStops m_tracking_stops;
    int m_hpanel_enabled = 1;
    int m_hpanel_color_mode = 1;
    HelpPanelList m_hpanel;
    int m_hpanel_kind = 3;
    int m_hpanel_width = 85;
    bool m_hpanel_visible = false;
    QFrame* m_hpanel_box = nullptr;
    std::vector<QLabel*> m_hpanel_labels;
    QLabel* m_hpanel_up = nullptr;
    QLabel* m_hpanel_down = nullptr;
};

}   // namespace asmedit
