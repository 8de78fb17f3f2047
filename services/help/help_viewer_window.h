#pragma once

#include "services/help/help_documents.h"
#include "services/help/help_text.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QString>
#include <functional>
#include <set>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTableWidget;
class QTextEdit;

namespace services {

// The help viewer: the topic grid on the left, the styled document on the right,
// a splitter between them. It shows one of the three manuals at a time.
class HelpViewerWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::help_viewer;

    HelpViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent);

    void showhelptopics() { show_document(DocKind::topics); }
    void showbasiccompilerreferencemanual() { show_document(DocKind::reference); }
    void showexternalmodulesmanual() { show_document(DocKind::modules); }
    // Opens the window on a manual. A manual that cannot be read is reported, and the
    // window keeps what it showed, its caption included.
    void show_document(DocKind kind);

    // Context help: the reference manual goes to the entry of the statement's first
    // word. Nothing happens in another manual or for a word the manual lacks.
    void focuskeyword(const QString& ul);
    // The whole document as a web page, as text on the clipboard.
    void exporthtml(bool bodyonly);

    // The pop-up commands.
    void copy_text();
    void copy_rtf();
    void print_text();
    void font_increase();
    void font_decrease();
    void font_reset();
    void show_all_subtopics();
    void hide_all_subtopics();
    // A click and a double click on a row of the topic grid.
    void click_row(int row);
    void double_click_row(int row);

    void mouse_wheel(int keys, int rotation, int x, int y) override;

    DocKind doc_kind() const { return m_doc_kind; }
    const HelpDocument& document() const { return m_doc; }
    QTableWidget* grid() const { return m_grid; }
    QTextEdit* text_pane() const { return m_text; }
    QLabel* splitter() const { return m_splitter; }
    QAction* action(const QString& name) const;
    // The grid's top row, and the line at the top of the text pane.
    int top_row() const;
    int top_line() const;

    // Prints a title and a text (the print dialog, then the printer); tests replace it.
    std::function<void(const QString& title, const QString& text)> print;

protected:
    void lay_out() override;
    void on_load() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_text();
    void apply_font_size();
    void fill_grid(bool subtopics_shown);
    void set_top_row(int row);
    void scroll_text_to_line(int line);
    void wheel_notch(bool down);
    void change_font_size(int size);
    // The selection in offsets of the shown text; the whole text when none.
    std::pair<int, int> selection_or_all() const;

    HelpDocument m_doc;
    DocKind m_doc_kind = DocKind::none;
    std::set<DocKind> m_told_unwritten;   // documents whose unwritable copy was reported
    int m_focus_pane = 2;                 // 1 the text pane, 2 the grid
    bool m_in_layout = false;
    bool m_splitter_dragging = false;
    int m_drag_start_x = 0;
    int m_wheel_rest = 0;   // a part of a wheel notch, from a fine-grained wheel

    QTableWidget* m_grid = nullptr;
    QTextEdit* m_text = nullptr;
    QLabel* m_splitter = nullptr;
    QCheckBox* m_on_top = nullptr;   // never shown: holds the state of the menu item
    QMenu* m_text_menu = nullptr;
    QMenu* m_grid_menu = nullptr;
    shell::NamedActions m_named{nullptr};
};

}   // namespace services
