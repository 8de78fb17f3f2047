#pragma once

#include "platform/marks_history.h"
#include "platform/source_editor_settings.h"
#include "platform/source_marks.h"

#include <Qsci/qsciscintilla.h>
#include <QByteArray>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QKeyEvent;

namespace platform {

class SourceLexer;
struct Indentation;
struct RowLine;

// The source editor control of every editor pane: a QScintilla editor that keeps
// every byte of a file (Latin-1, CR LF line ends), colours assembler and BASIC
// sources with a lexer of its own, and carries the marks the editors put on lines. Lines count
// from 1 here, as the assembler numbers them; 0 means no line.
class SourceEditor : public QsciScintilla {
    Q_OBJECT
public:
    // Marker numbers; the marks column shows the first two and the tracking arrow.
    enum Marker : int {
        bookmark = 0,
        breakpoint = 1,
        error_line = 2,
        current_instruction = 3,
        next_instruction = 4,
        hit = 5,
    };

    explicit SourceEditor(QWidget* parent = nullptr);
    ~SourceEditor() override;

    // Text, as bytes and as Latin-1 text (the same thing, every byte kept).
    QByteArray editor_bytes() const;
    void set_editor_bytes(const QByteArray& bytes)
    {
        set_editor_view(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    void set_editor_view(std::string_view bytes);
    QString editor_text() const { return QString::fromLatin1(editor_bytes()); }
    QString line_text(int line) const;
    bool is_empty() const { return length() == 0; }
    void clear_editor();
    // The text differs from the one last read or marked saved, whatever the undo
    // depth (none at 0 levels) and whether a command changed anything or not.
    bool modified() const;

    // Set-up: the settings, then the language, then finish_setup, then the keywords.
    void apply_settings(const EditorPaneSettings& s);
    void set_read_only(bool on);
    void set_syntax_language(SyntaxLanguage language);
    SyntaxLanguage syntax_language() const { return m_language; }
    void finish_setup();
    void keyword_add(const QString& word);
    int keyword_count() const;
    void set_editing_enabled(bool on);
    bool editing_enabled() const { return m_editing_enabled; }
    void set_focus_with_mousemove(bool on) { m_focus_with_mousemove = on; }

    // Files: the bytes a save writes and what a load reads. With marks the file ends
    // in the marks line; a load with marks takes it off and puts the marks back.
    QByteArray file_bytes(bool marks) const;
    // The text and a marks line holding `marks`.
    QByteArray file_bytes_with(const SourceMarks& marks) const;
    void load_file_bytes(const QByteArray& file, bool marks)
    {
        load_file_view(std::string_view(file.constData(), static_cast<std::size_t>(file.size())),
                       marks);
    }
    void load_file_view(std::string_view file, bool marks);
    void mark_saved();

    // Bookmarks and breakpoints.
    void toggle_bookmark(int line) { toggle_marker(line, bookmark); }
    void toggle_breakpoint(int line) { toggle_marker(line, breakpoint); }
    void remove_all_bookmarks() { markerDeleteAll(bookmark); }
    void remove_all_breakpoints() { markerDeleteAll(breakpoint); }
    int next_marker_line(int from_line, Marker m) const;   // wraps; 0 for none
    int previous_marker_line(int from_line, Marker m) const;
    // Moves the caret to the next or previous line with the mark, round the end;
    // with no such mark nothing moves.
    void goto_next_marker(Marker m);
    void goto_previous_marker(Marker m);
    std::vector<int> marker_lines(Marker m) const;
    // The lines (from 1) that carry `m` become exactly `lines`, within the text.
    void set_marker_lines(Marker m, const std::vector<int>& lines);
    QString bookmark_list() const;
    QString breakpoint_list() const;
    void set_marks_column_mode(MarksColumn mode);
    MarksColumn marks_column_mode() const { return m_marks_column_mode; }

    // Error marks: one more kind of mark beside bookmarks and breakpoints, following
    // its lines by the same rule through every change, Undo and Redo, but kept in one
    // ascending list and marked in the control only while on screen, so that a pane
    // costs nothing for each of many errors. Setting them, or clearing them, replaces
    // every error mark, those the undo history holds included. A text put in whole
    // drops them.
    void mark_line(int line);
    void set_error_lines(std::vector<int> lines);
    std::vector<int> error_lines() const;   // ascending, from 1
    void clear_line_marks();
    void goto_next_marked_line();
    void mark_current_instruction(int line);
    void mark_next_instruction(int line);
    void clear_tracking_marks();
    void show_hit_line(int line);
    int hit_line() const { return m_hit_line; }

    // Caret.
    void goto_line(int line);
    void scroll_to_line(int line);
    // The lines in view, from 1: a line there is shown without scrolling. The panes
    // neither fold nor wrap, so their lines on screen are the text's lines.
    int first_visible_line() const { return firstVisibleLine() + 1; }
    int lines_on_screen() const { return static_cast<int>(SendScintilla(SCI_LINESONSCREEN)); }
    int caret_line() const;
    int caret_position() const;
    // 0-based byte position; beyond the end, and caret_end in any text, the end.
    void set_caret_position(int position);
    static constexpr int caret_end = 1000000;
    void select_line(int line);
    void caret_to_line_start(int line);
    // Where the user is: the caret's line and column and the first visible line, to
    // come back to once the text is read anew, as far as the new text reaches; a caret
    // past the end of a line that became shorter stays on it, at its end.
    struct Place {
        int line = 0, column = 0, top = 0;   // from 0
    };
    Place place() const;
    void return_to(const Place& p);

    // Editing.
    void undo_edit() { undo(); }
    void redo_edit() { redo(); }
    void copy_selection() { copy(); }
    void cut_selection();
    void paste_clipboard() { paste(); }
    // The control's paste stops at a NUL: the pane puts a pasted text in itself, in
    // place of the selection, a rectangle as a rectangle. Text from the panes goes in
    // as it left, each line with its own line end; another program's text takes the
    // pane's CR LF, and one holding a character the pane cannot hold (outside
    // Latin-1) is not put in at all: foreign_text_refused says so.
    void paste() override;
    // The control's Undo, its key too; see the definition for what goes first.
    void undo() override;
    // The middle button's paste of the X primary selection `source`, put in the same
    // way at the point `at` of the pane.
    void paste_at(QPoint at, const QMimeData* source);
    // A drop of `source` at the point `at`, as a drag from this pane (`from_here`) that
    // moves its selection (`move`) or copies it, or from elsewhere, puts it: what the
    // drop event does with a drag within the pane and with a text the control would
    // change (cut at a NUL, its line ends made CR LF).
    void drop_at(QPoint at, const QMimeData* source, bool from_here, bool move);
    void insert_text(const QString& text);
    // Puts `bytes` in place of the selection, whole (a NUL included), in one undo
    // step, the caret after them.
    void replace_selection(const QByteArray& bytes);
    QString selected_text() const;
    // Replaces the selection (whole lines) in one undo step, each line changed within
    // itself, so each keeps its marks (lines more come in new, lines fewer go with
    // theirs); the selection is then the new text.
    void set_selected_text(const QString& text);
    // The whole text replaced the same way, for a command that re-lays every line.
    void rewrite_text(std::string_view bytes);
    void select_whole_lines();
    void begin_update() { beginUndoAction(); }
    void end_update() { endUndoAction(); }
    // True when every character of a typed text is one byte of the pane's text;
    // another would become "?" (a search for it would find every "?").
    static bool can_hold(const QString& text);
    // Searches on from the caret, ignoring ASCII letter case, round the end.
    bool find_next(const QString& text);
    // Every occurrence, ignoring ASCII letter case, in one undo step; the count.
    int replace_all(const QString& text, const QString& replacement);
    QString word_at_caret() const;
    void format_text();
    QString previous_line_text() const;

    // The mouse wheel, one step of "Scroll Wheel Step" lines.
    void wheel_scroll_down();
    void wheel_scroll_up();

signals:
    void mouse_move(int button, int shift, int x, int y);
    void mouse_down(int button, int shift, int x, int y);   // in the text, not the margins
    void mouse_up(int button, int shift, int x, int y);
    void new_line();
    // A word of the keyword set was ended by a blank; the word as typed.
    void keyword_typed(const QString& word);
    void focus_in();
    void key_down(int keycode, int shift);
    void marks_column_click(int button, int line);
    void line_numbers_click(int button, int line);
    // The "B" button in the bottom right corner, shown while the marks column shows
    // bookmarks and breakpoints: 1 the left button, 2 the right.
    void navigate_button_click(int button);
    // A paste or a drop brought a text the pane cannot hold; nothing was put in.
    void foreign_text_refused();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A cut or copy (a drag, the X primary selection) carries the selected bytes
    // themselves beside the plain text, and a paste of the program's own takes them back
    // as they were.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    // The control's drop, like its paste, stops at a NUL and makes every line end CR
    // LF: such a text, and a drag within the pane, is put in here.
    void dropEvent(QDropEvent* e) override;

private:
    static constexpr int number_margin = 0;
    static constexpr int marks_margin = 1;

    // A pasted or dropped text as it goes in (see paste).
    struct Pasted {
        QByteArray bytes;
        bool rectangular = false;
        bool refused = false;   // it holds a character outside Latin-1
    };
    QByteArray bytes_between(long from, long to) const;
    void insert_bytes(long at, const char* bytes, qsizetype size);
    // The selection's ranges, one for each line of a rectangle, in text order.
    std::vector<std::pair<long, long>> selection_ranges() const;
    // The selected bytes as a copy takes them, each row of a rectangle ended by CR LF.
    QByteArray selection_bytes() const;
    // The bytes of a copy the control made (see toMimeData).
    QByteArray copied_bytes(const QByteArray& copied) const;
    QMimeData* mime_data(const QByteArray& bytes, bool rectangular) const;
    // The control's line copy: the lines the selection touches, whole.
    void copy_lines();
    Pasted pasted_text(const QMimeData* source) const;
    void put_in(const Pasted& text);
    // Deletes every range of the selection; where the first one began. A rectangle
    // goes in one change.
    long delete_selection();
    // Puts the rows of `rows` (CR LF between them) in one under the other from `at`, in
    // one change.
    void insert_rectangle(long at, QByteArray rows);
    // A row of a rectangle or of several carets: its range, its caret and its line.
    struct RectangleRow {
        long from = 0, to = 0, caret = 0, line = 0;
    };
    // The rows of a rectangle or of several carets, in the selection's order, when each
    // lies within a line of its own; empty for any other selection.
    std::vector<RectangleRow> rectangle_rows() const;
    // Where the selection goes after `change_rows`: left alone; as the control's Tab
    // leaves it (each row's caret where `change` put it, the rectangle's corners moved
    // with the text); or as the control leaves a rectangle it deleted (a rectangle of no
    // width from the first row's caret to the last's).
    enum class Carets { left, each, thin };
    // The line of each row made anew by `change` (the line without its end, changed a
    // deletion or an insertion at a time as the control changes it; the row's range and
    // caret in it; where the caret goes), in one rewrite.
    void change_rows(
        const std::vector<RectangleRow>& rows,
        const std::function<std::size_t(RowLine&, std::size_t, std::size_t, std::size_t)>& change,
        Carets carets);
    // Tab or Shift+Tab at every row of a rectangle, as the control does it at each, in
    // one change: false when the selection is not a rectangle.
    bool indent_rectangle(bool forwards);
    // Deletes the rows of a rectangle in one change, the carets left where they began:
    // false when the selection is not a rectangle or holds nothing. With `carets`
    // left, where the first row began, else -1.
    long delete_rectangle(Carets carets = Carets::thin);
    Indentation indentation_of_pane() const;
    void toggle_marker(int line, Marker m);
    SourceMarks current_marks() const;
    // Replaces [from, to) by `bytes` in one undo step and one change of the control,
    // the lines in between paired by number (split by the one rule): a line changed
    // within itself keeps its marks; of the lines that differ, those one text has
    // beyond the other go, or come in new, after the last pair.
    void rewrite(long from, long to, std::string_view bytes);
    // Tab or Shift+Tab over a selection of several lines: false when it is not one.
    bool indent_lines(bool forwards);
    // The line (from 0) holding a position; where a line starts (the text's length
    // for the line after the last).
    long line_of(long pos) const;
    long line_start(long line) const;
    void replace_range(long from, long to, std::string_view bytes);
    static std::unique_ptr<LineMarks> pane_marks(SourceEditor& pane);
    static unsigned kept_marks();   // bookmarks, breakpoints and error marks
    // The marks follow every change the control notifies (see MarksHistory).
    void marks_follow_change(long pos, int type, long length, long lines_added, const char* text,
                             int token);
    Deletion deletion_at(long pos, long length) const;
    Insertion insertion_at(long pos, long length, long lines_added, const char* text) const;
    // Puts a token of the marks history in the control's undo history.
    void add_mark_token(std::optional<int> token);
    bool collecting_undo() const { return SendScintilla(SCI_GETUNDOCOLLECTION) != 0; }
    void add_marker(int line, Marker m);
    void show_error_lines_in_view();
    void update_line_number_width();
    void apply_read_only();
    void apply_undo_collection();
    void define_markers();
    void margin_clicked(int margin, int line, int button);

    void place_navigate_button();
    void word_ended();
    static bool ends_word(char c);
    // With "auto case" on, the word ending at `end` takes its keyword's spelling.
    void auto_case(long end);
    // Enter typed: the line just ended is finished (its last word, its colours).
    void line_finished();
    void leave_keys_unbound();

    MarkedLines m_error_lines;
    // The marks of the pane as the history sees them, and the history.
    std::unique_ptr<LineMarks> m_line_marks;
    MarksHistory m_history;
    QByteArray m_saved_text;   // the text as last read or saved
    SourceLexer* m_lexer = nullptr;
    QWidget* m_navigate = nullptr;
    EditorPaneSettings m_settings;
    SyntaxLanguage m_language = SyntaxLanguage::plain;
    MarksColumn m_marks_column_mode = MarksColumn::marks_and_tracking;
    int m_hit_line = 0;
    std::vector<int> m_error_handles;   // of the marks put on the lines in view
    int m_number_digits = 0;
    bool m_read_only = false;
    bool m_editing_enabled = true;
    bool m_focus_with_mousemove = false;
};

}   // namespace platform
