#pragma once

#include "platform/text_rows.h"
#include "platform/source_editor_settings.h"
#include "platform/source_tokens.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The read-only listing pane: a view of rows that are made when they are painted
// (ListingRows), so that it costs what it shows, whatever the length of the listing.
// It shows them as the source editor control shows a text, in the same settings: the
// rows coloured, their numbers, the error rows its rows mark, the tracking marks and
// the hit line, and it lets the user move a caret, select and copy. Rows count from
// 1, as the assembler numbers them; 0 means no row.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent = nullptr);

    // What it shows (none: nothing); the caret goes to the first row.
    void set_rows(std::shared_ptr<const ListingRows> rows);
    void clear_editor() { set_rows(nullptr); }
    bool is_empty() const { return lines() == 0; }
    int lines() const { return m_rows ? m_rows->row_count() : 0; }
    QString line_text(int row) const;
    // The whole text, as the listing file holds it.
    QByteArray editor_bytes() const;
    QString editor_text() const { return QString::fromLatin1(editor_bytes()); }

    // Set-up, as for the source editor control: the settings, the language, the
    // keywords to colour.
    void apply_settings(const EditorPaneSettings& s);
    void set_syntax_language(SyntaxLanguage language);
    SyntaxLanguage syntax_language() const { return m_language; }
    void keyword_add(const QString& word);
    void clear_keywords() { m_keywords.clear(); }
    int keyword_count() const { return static_cast<int>(m_keywords.size()); }
    int tab_width() const;
    void set_focus_with_mousemove(bool on) { m_focus_with_mousemove = on; }

    // Caret and view.
    void goto_line(int row);
    void scroll_to_line(int row);
    int caret_line() const { return m_caret.row; }
    void caret_to_end();
    void caret_to_line_start(int row);
    int first_visible_line() const;
    int lines_on_screen() const;
    void wheel_scroll_down();
    void wheel_scroll_up();
    // The selected bytes, CR LF between rows, and their copy to the clipboard.
    std::string selected_bytes() const;
    void copy_selection() const;

    // Marks: the error rows are the rows' own (ListingRows::marked), shown from
    // set_rows or show_marks until clear_line_marks.
    void show_marks();
    void clear_line_marks();
    void goto_next_marked_line();
    void mark_current_instruction(int row);
    void clear_tracking_marks();
    void show_hit_line(int row);
    int hit_line() const { return m_hit; }
    void set_marks_column_mode(MarksColumn mode);
    MarksColumn marks_column_mode() const { return m_marks_mode; }

signals:
    void mouse_move(int button, int shift, int x, int y);
    void focus_in();
    void line_numbers_click(int button, int line);
    void marks_column_click(int button, int line);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct Spot {
        int row = 1;
        int column = 0;   // a byte of the row
        bool operator==(const Spot&) const = default;
        auto operator<=>(const Spot&) const = default;
    };

    int row_length(int row) const;
    int line_height() const { return m_line_height; }
    int number_width() const;
    int marks_width() const;
    int text_left() const { return number_width() + marks_width() + 2; }
    // The x of each byte boundary of `text` from the text's left edge, tabs at their stops.
    std::vector<int> byte_edges(const std::string& text) const;
    // The place between two bytes nearest to `p`, or the byte under it.
    Spot spot_at(QPoint p, bool byte_under = false) const;
    void place_caret(Spot s, bool extend);
    void ensure_caret_visible();
    void update_scroll_ranges();
    bool in_view(int row) const;
    void paint_row(class QPainter& p, int row, int y, const std::string& text);
    // The selected bytes, CR LF between rows, handed to `put` in pieces.
    void put_selection(const std::function<void(std::string_view)>& put) const;

    std::shared_ptr<const ListingRows> m_rows;
    EditorPaneSettings m_settings;
    QFont m_font;
    int m_line_height = 16;
    int m_digit_width = 8;
    int m_widest = 0;      // the widest row painted, in pixels
    int m_rows_seen = 0;   // the rows on screen when the scroll ranges were last set
    KeywordSet m_keywords;
    SyntaxLanguage m_language = SyntaxLanguage::plain;
    Spot m_caret, m_anchor;
    bool m_selecting = false;
    int m_current = 0, m_hit = 0;
    bool m_marks_shown = true;
    MarksColumn m_marks_mode = MarksColumn::marks_and_tracking;
    bool m_focus_with_mousemove = false;
    std::vector<StyledRun> m_runs;   // of the row being painted
};

}   // namespace platform
