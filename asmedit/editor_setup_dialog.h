#pragma once

#include "editor/editor_settings.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace shell {
struct AppContext;
}   // namespace shell

namespace asmedit {

// One row of the dialog: its caption, what a click does, the setting it edits.
struct EditorSetupRow {
    enum Kind { font_name, font_size, toggle, colour, number };
    const char* caption;
    Kind kind;
    std::string editor::EditorSettings::*text = nullptr;   // font name
    int editor::EditorSettings::*value = nullptr;          // font size, colour, number
    bool editor::EditorSettings::*truth = nullptr;
    int low = 0, high = 0;
};

// "Editor Setup": every editor setting, BASIC editor group on the left, assembler
// group on the right. Clicks change the settings held here; only "Save" stores them.
class EditorSetupDialog : public QDialog {
    Q_OBJECT
public:
    EditorSetupDialog(shell::AppContext& ctx, QWidget* parent);

    // The choosers; tests put their own answers here. A cancelled chooser gives none.
    std::function<std::optional<QFont>(const QFont& preset)> choose_font;
    std::function<std::optional<int>(int colour)> choose_colour;

    void show_editor_settings();
    // Row i of a group (0 the BASIC group, 1 the assembler group), as the tables list them.
    void click_row(int group, int row);
    void select_scheme(int group);
    void save();
    void defaults();
    const editor::EditorSettings& settings() const { return m_s; }
    QLabel* value_label(int group, int row) const;

private:
    using Row = EditorSetupRow;
    void add_group(int group, const std::vector<Row>& rows, QWidget* frame);

    shell::AppContext& m_ctx;
    editor::EditorSettings m_s;
    std::vector<Row> m_rows[2];
    std::vector<QLabel*> m_values[2];
};

// The Editor Setup command: the dialog, then the stored settings on every open editor
// pane (assembler panes take the assembler group, the others the BASIC group).
void run_editor_setup(shell::AppContext& ctx, QWidget* parent);

}   // namespace asmedit
