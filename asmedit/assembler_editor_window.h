#pragma once

#include "asm/assembler.h"
#include "asmedit/code_tracking.h"
#include "asmedit/keyword_list.h"
#include "editor/build_load.h"
#include "editor/source_file_window.h"
#include "platform/listing_view_widget.h"
#include "shell/files/output_plan.h"
#include "shell/run/tracking_stops.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;

namespace asmedit {

// What the mouse wheel scrolls: the last part the mouse moved over or focused.
enum class WheelTarget { none, source, listing, help_panel };

// The assembler editor: the source pane above the read-only listing pane, the
// splitter between them, the progress frame of an assembly, and the File, Edit,
// Tools and Options menus. Its source is a file by its full path, named in the
// caption; the shared last path is only where its file dialogs start.
class AssemblerEditorWindow : public editor::SourceFileWindow {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::assembler_editor;

    AssemblerEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                          editor::EditorShell& shell);

    // Called by the shell and other windows.
    void prepare_assembler_edit_menu();
    void autostartload();
    // The keyword list rebuilt (into the source pane while the window is open) with
    // its load log kept while the developer's load logs are on; the log, taken out.
    std::string keyword_load_log();
    // Another window's hand-over: the window loads when closed, then shows `path`, or
    // for none the source named by "Auto Start Asm File", asking first about unsaved
    // edits; `path` becomes that setting only once the window agreed.
    void show_source_from_setting(const QString& path = {});
    // A compile's hand-over of the source it wrote (`written`) at `path`, within the
    // folder `at` it reached: read there, never by `path`, and only while it is that file.
    // A window holding that file took it already as it was written; one whose edits gave
    // way to the command is not asked again, and one whose edits changed since keeps
    // them and its file; `answers` is the command's token. A file that cannot be read is
    // said, and the window keeps its own file as it was.
    void take_compiled_source(const QString& path, const platform::ReachedFolder& at,
                              const platform::HeldFile& written, shell::AnswerToken answers);
    void disable_assembler_menus();
    void enable_assembler_menus();
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // File commands beside the shared ones.
    void reload_source();
    void print_listing();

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

    // Source breakpoints: the addresses a run stops at.
    void assembler_breakpoints();
    std::span<const int> asm_break_addrs() const { return m_break_addrs; }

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

    // Format Code, the outside assembler, Editor Setup.
    void format_code();
    void assemble_with_tasm();
    void change_tasm_path();
    void change_tasm_options();

    platform::ListingView* listing_pane() const { return m_listing; }
    QFrame* progress_frame() const { return m_progress; }
    QWidget* splitter() const { return m_splitter; }
    // The tables of the last assembly, and the records of the listing the pane shows
    // (none when it shows none, or the outside assembler's).
    const assembler::AssemblyTables& last_tables() const { return m_tables; }
    std::shared_ptr<const assembler::AssemblyListing> shown_listing() const
    {
        return m_shown.lock();
    }
    bool retry_armed() const { return m_retry.pending(); }
    bool assembling() const { return m_assembling; }
    WheelTarget wheel_target() const { return m_wheel_target; }

protected:
    // Its settings, both panes set up, the last source reopened.
    void on_load() override;
    void on_unload() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

    bool before_file_command() override;
    bool accept_source_path(const QString& path) override;
    bool marks_in_file() const override { return m_save_marks; }
    void clear_marks() override;
    void before_write() override;
    void file_loaded() override { apply_marks_options(); }
    void file_changed() override;
    void focus_mousemove_applied(bool on) override;
    void breakpoints_changed() override { assembler_breakpoints(); }
    void apply_marks_column() override { set_marks_column_mode(); }
    void hpanel_hovered() override { m_wheel_target = WheelTarget::help_panel; }

private:
    friend class SplitterBar;

    void build_menus();
    void init_assembler_window();
    void set_up_source_pane();
    void set_up_listing_pane();
    void connect_panes();
    void layout_panes();
    void splitter_moved(int y_in_splitter);
    // A source without a name is saved under one first (Save As); false while it has none.
    bool name_source();
    QString base_name() const;
    // The folder of the source, where its outputs go.
    QString source_folder() const { return m_file.file().folder(); }
    // The assembly, over its plan: its error count and the folder it worked in (where it
    // wrote the image), none when it did not run.
    struct Assembled {
        int errors = 0;
        platform::ReachedFolder at;
        // What it wrote, held until the command's last step (the load) is done.
        std::vector<assembler::AssemblyOutput> written;
    };
    std::optional<Assembled> run_assembly();
    // What `command` writes beside the source from `basis`: the plan its run keeps to.
    shell::OutputPlan output_plan(const QString& command, const shell::AssemblyBasis& basis) const;
    // The source saved before an assembly writes its outputs, `reached` the folder the
    // save reached; false when it was not.
    bool save_for_outputs(platform::ReachedFolder& reached);
    // The assembly itself, once the plan was asked and the stale outputs are gone: the
    // outputs it wrote, which the windows holding them take, each also in `outputs` with
    // its kind, for the command's later steps. `told` holds what the stale-output
    // deletion left and said; it is shown with the assembly's messages.
    shell::WrittenFiles assemble_into(const shell::OutputPlan& plan, int& errors,
                                      std::vector<std::string>& told,
                                      std::vector<assembler::AssemblyOutput>& outputs);
    // The outside assembler's run, over the plan of Assemble With TASM: the outputs it
    // kept. `left`: the outputs the removal before it could not clear, and told.
    shell::WrittenFiles run_tasm(const QString& program, const shell::OutputPlan& plan,
                                 const QStringList& left);
    // Reload, of `path` when one is given: it becomes "Auto Start Asm File" once the
    // question over unsaved edits let it in.
    void reload_as(const QString& path);
    void show_error_marks();
    // What an assembly of the source is made from, the output options as set now.
    shell::AssemblyBasis assembly_basis() const;
    void read_output_options();
    void build_marks_options();
    void build_tool_menus();
    QString tasm_program();
    QString stored_tasm_path() const;
    // The file chooser for the outside assembler; the chosen file is stored. Empty
    // when nothing (or no file) was chosen, which the user is told.
    QString choose_tasm_path(const QString& preset);
    void toggle_option(bool& value, const char* setting, const char* action_name);
    void check_tables_against_memory(const assembler::AssemblyListing& listing);

    platform::ListingView* m_listing = nullptr;
    QWidget* m_splitter = nullptr;
    QFrame* m_progress = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QAction* m_goto_error = nullptr;
    editor::StopThenRetry m_retry{m_shell, [this] { assemble_and_load(); }};
    AsmKeywordList m_keywords;
    // What the window keeps of its last assembly. What its listing is made of is the
    // listing pane's rows' alone: it goes when they do (a new assembly, a close).
    assembler::AssemblyTables m_tables;
    std::weak_ptr<const assembler::AssemblyListing> m_shown;

    bool m_assembling = false;   // an assembly yields: its commands wait for it to end
    // The save an assembly makes first: the listing goes with the marks once the save
    // goes ahead, never at a question it may be cancelled at.
    bool m_saving_for_outputs = false;
    WheelTarget m_wheel_target = WheelTarget::none;
    bool m_resize_busy = false;
    bool m_splitter_dragging = false;
    int m_splitter_grab_y = 0;
    bool m_asm_tracking = true;
    bool m_asm_mark_next = true;
    bool m_asm_keep_in_focus = true;
    std::optional<TrackingDisplay> m_tracking_display = TrackingDisplay::mode_2_listing;
    int m_asm_mark_address = 0;
    bool m_listing_tracking_marks = false;
    // Set when an assembly during a run made tables that do not describe the program
    // in memory: nothing is marked until the run ends.
    bool m_tables_stale_for_run = false;
    QString m_tasm_options;

    std::vector<int> m_break_addrs;
    shell::TrackingStops m_tracking_stops;
};

}   // namespace asmedit
