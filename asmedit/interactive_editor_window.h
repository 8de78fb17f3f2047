#pragma once

#include "asmedit/interactive_listing.h"
#include "asmedit/interactive_templates.h"
#include "shell/windows/tool_window.h"

#include <QWidget>
#include <array>
#include <map>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace shell {
struct AppContext;
class MainWindow;
}   // namespace shell

namespace asmedit {

// The interactive assembler editor: a numbered listing with automatic labels and
// an instruction builder (groups, templates, picker, keypad) worked with the mouse.
class InteractiveEditorWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::interactive_editor;
    static constexpr int visible_rows = 20;

    // `wheel` may be null (no wheel forwarding).
    InteractiveEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                            shell::WheelHook* wheel, QWidget* parent = nullptr);

    void listing_reset();
    void listing_print();
    void select_listing_line(int row);
    void choose_group();
    void start_instruction(const QString& template_text);
    void pick_argument();
    void picker_click(int cell);
    void keypad_press(int key);
    void append_command();
    void update_command();
    void cancel_command();
    void delete_command();
    void insert_command();
    void add_lines_command();
    void clear_command();
    // Writes the listing as a source; false when nothing was written.
    bool save_command();
    // A listing changed since it was last saved is offered for saving first; a
    // cancelled question or save keeps the window and the listing.
    bool query_close() override;

    void mouse_wheel(int keys, int rotation, int x, int y) override;

    const InteractiveListing& listing() const { return m_listing; }
    QLabel* template_cell(const QString& caption) const;
    QLabel* picker_cell(int i) const { return m_sel[static_cast<std::size_t>(i)]; }
    QLabel* key(int i) const { return m_keys[static_cast<std::size_t>(i)]; }
    QLabel* row_label(int k) const { return m_adr[static_cast<std::size_t>(k)]; }
    QLabel* row_instruction(int k) const { return m_inst[static_cast<std::size_t>(k)]; }
    QPushButton* button(const QString& name) const;
    QComboBox* group_list() const { return m_groups; }
    QLabel* lininst_label() const { return m_lininst; }
    QLabel* keypad_argument() const { return m_arg2; }
    QLabel* keypad_entry() const { return m_arg3; }
    QGroupBox* frame(int i) const { return m_frames[static_cast<std::size_t>(i)]; }
    QPlainTextEdit* prompt() const { return m_prompt; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    QCheckBox* on_top_box() const { return m_on_top; }

protected:
    void on_load() override;   // a fresh listing at each opening
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_listing_area(QGridLayout* grid);
    QWidget* build_builder_area();
    QGroupBox* build_picker();
    QGroupBox* build_keypad();
    void keypad_mode_show();
    void show_keypad_entry();
    void set_line_buttons_enabled(bool on);
    void hide_finish_buttons();   // Cancel, Append, Update
    void begin_line_operation();
    QPushButton* add_button(const QString& name, const QString& caption);

    bool may_drop_listing();

    InteractiveListing m_listing;
    std::string m_saved_text;   // the source text last written, "" for none
    InstructionBuilder m_builder;
    bool m_pending_delete = false, m_pending_insert = false, m_pending_update = false;
    bool m_scroll_to_end = false;
    bool m_key_down = false;   // a key was pressed and not yet released

    std::array<QLabel*, visible_rows> m_adr{}, m_inst{};
    QScrollBar* m_scroll = nullptr;
    std::map<QString, QPushButton*> m_buttons;
    QLabel* m_lininst = nullptr;
    QComboBox* m_groups = nullptr;
    std::array<QGroupBox*, 14> m_frames{};    // 0-11 groups, 12 picker, 13 keypad
    std::map<QLabel*, QString> m_templates;   // cell -> caption
    std::array<QLabel*, 8> m_sel{};
    std::array<QLabel*, key::count> m_keys{};
    QLabel* m_arg = nullptr;
    QLabel* m_arg2 = nullptr;
    QLabel* m_arg3 = nullptr;
    QPlainTextEdit* m_prompt = nullptr;
    QCheckBox* m_on_top = nullptr;
    std::array<QLabel*, 2> m_headings{};
};

}   // namespace asmedit
