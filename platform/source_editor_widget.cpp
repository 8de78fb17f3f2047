#include "platform/source_editor_widget.h"

#include "platform/latin1.h"
#include "platform/plain_text.h"
#include "platform/source_editor_widget_colours.h"
#include "platform/source_editor_widget_lexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr int last_style = 5;

// True when the key of `e` is one that `pane` binds to `command`.
bool key_bound_to(const QsciScintilla& pane, const QKeyEvent* e, QsciCommand::Command command)
{
    const int key =
        QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())).toCombined();
    const QsciCommand* c = pane.standardCommands()->find(command);
    return c && key != 0 && (key == c->key() || key == c->alternateKey());
}

// Keys the control binds that the editors leave unbound: Ctrl+D, which the windows'
// menus use (it duplicated the line instead of running Definition), and the
// commands they do not offer that rewrite lines in place, so that no mark could
// follow its line: Ctrl+T (transpose two lines; the main window's IEEE 754 tool)
// and the case changes of a selection.
constexpr QKeyCombination keys_left_unbound[] = {Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_T,
                                                 Qt::CTRL | Qt::Key_U,
                                                 Qt::CTRL | Qt::SHIFT | Qt::Key_U};

}   // namespace

SourceEditor::SourceEditor(QWidget* parent)
    : QsciScintilla(parent), m_line_marks(pane_marks(*this)), m_history(*m_line_marks, kept_marks())
{
    setUtf8(false);   // one byte, one character: every byte value survives
    SendScintilla(SCI_SETCODEPAGE, 0L);
    // Nothing listens for a mark's change: a rewrite moves thousands.
    SendScintilla(SCI_SETMODEVENTMASK,
                  static_cast<unsigned long>(SC_MODEVENTMASKALL & ~SC_MOD_CHANGEMARKER));
    setEolMode(EolWindows);
    setIndentationsUseTabs(true);
    setMarginType(number_margin, NumberMargin);
    setMarginType(marks_margin, SymbolMargin);
    setMarginSensitivity(number_margin, true);
    setMarginSensitivity(marks_margin, true);
    setMarginMarkerMask(number_margin, 0);
    setMarginWidth(2, 0);
    define_markers();
    set_marks_column_mode(MarksColumn::marks_and_tracking);
    connect(this, &QsciScintilla::linesChanged, this, &SourceEditor::update_line_number_width);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        if (m_lexer) m_lexer->restyle_visible();
        show_error_lines_in_view();
    });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int pos, int type, const char* text, int length, int lines_added, int, int, int,
                   int token, int) {
                if (m_lexer && (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
                    m_lexer->text_changed(pos);
                marks_follow_change(pos, type, length, lines_added, text, token);
            });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        // The word as typed is what the keyword event reports; its case is set after.
        if (ch == ' ') word_ended();
        if (ch == '\n') line_finished();
        else if (ch != '\r' && ends_word(static_cast<char>(ch)))
            auto_case(SendScintilla(SCI_GETCURRENTPOS) - 1);
        if (ch == '\n') emit new_line();
    });
    connect(
        this, &QsciScintilla::marginClicked, this,
        [this](int margin, int line, Qt::KeyboardModifiers) { margin_clicked(margin, line, 1); });
    connect(
        this, &QsciScintilla::marginRightClicked, this,
        [this](int margin, int line, Qt::KeyboardModifiers) { margin_clicked(margin, line, 2); });
    apply_settings(m_settings);
    leave_keys_unbound();
}

SourceEditor::~SourceEditor() = default;

void SourceEditor::leave_keys_unbound()
{
    // A key the control binds reaches it before any menu item of its window.
    for (QsciCommand* c : standardCommands()->commands())
        for (const QKeyCombination k : keys_left_unbound) {
            if (c->key() == k.toCombined()) c->setKey(0);
            if (c->alternateKey() == k.toCombined()) c->setAlternateKey(0);
        }
}

void SourceEditor::define_markers()
{
    markerDefine(Rectangle, bookmark);
    setMarkerBackgroundColor(QColor(80, 120, 220), bookmark);
    markerDefine(Circle, breakpoint);
    setMarkerBackgroundColor(QColor(200, 0, 0), breakpoint);
    markerDefine(Background, error_line);
    markerDefine(Background, current_instruction);
    setMarkerBackgroundColor(current_instruction_colour, current_instruction);
    markerDefine(RightArrow, next_instruction);
    setMarkerBackgroundColor(next_instruction_colour, next_instruction);
    markerDefine(Background, hit);
    setMarkerBackgroundColor(hit_line_colour, hit);
}

void SourceEditor::margin_clicked(int margin, int line, int button)
{
    if (margin == number_margin) emit line_numbers_click(button, line + 1);
    else if (margin == marks_margin) emit marks_column_click(button, line + 1);
}

QByteArray SourceEditor::editor_bytes() const
{
    const long n = SendScintilla(SCI_GETLENGTH);
    if (n <= 0) return {};
    const auto* p = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArray(p, static_cast<qsizetype>(n));
}

void SourceEditor::set_editor_view(std::string_view bytes)
{
    const bool ro = isReadOnly();
    setReadOnly(false);
    // A whole text put in raises no change notices: each would hand the listeners,
    // and the widget's accessibility, a converted copy of the text (megabytes for a
    // long listing). What they would do is done once below.
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (!bytes.empty())
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    setReadOnly(ro);
    m_hit_line = 0;
    clear_line_marks();   // they were the old text's
    if (m_lexer) m_lexer->text_changed(0);
    update_line_number_width();
}

QString SourceEditor::line_text(int line) const
{
    if (line < 1 || line > lines()) return {};
    const long from = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
    const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
    if (to <= from) return {};
    const auto* p = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return QString::fromLatin1(p, static_cast<qsizetype>(to - from));
}

bool SourceEditor::modified() const
{
    const long n = SendScintilla(SCI_GETLENGTH);
    if (n != m_saved_text.size()) return true;
    if (n == 0) return false;
    const auto* p = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::memcmp(p, m_saved_text.constData(), static_cast<std::size_t>(n)) != 0;
}

void SourceEditor::mark_saved()
{
    m_saved_text = editor_bytes();
    setModified(false);
}

void SourceEditor::clear_editor()
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);   // the old text is not kept for an undo
    set_editor_view(std::string_view());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_history.clear();
    apply_undo_collection();
    markerDeleteAll();
    m_saved_text.clear();
    setModified(false);
}

void SourceEditor::apply_undo_collection()
{
    // A read-only pane keeps no history: its texts are put in whole, often large.
    SendScintilla(SCI_SETUNDOCOLLECTION,
                  static_cast<unsigned long>(m_settings.undo_levels > 0 && !m_read_only));
}

void SourceEditor::apply_settings(const EditorPaneSettings& s)
{
    m_settings = s;
    const QFont font = pane_font(s);
    const QColor back = settings_colour(s.background_color);
    const QColor text = settings_colour(s.text_color);
    if (m_lexer) {
        m_lexer->setDefaultFont(font);
        m_lexer->setDefaultPaper(back);
        m_lexer->setDefaultColor(text);
        for (int style = 0; style <= last_style; ++style) {
            m_lexer->setFont(font, style);
            m_lexer->setPaper(back, style);
            m_lexer->setColor(style_colour(s, style), style);
        }
        m_lexer->setPaper(back, QsciScintillaBase::STYLE_DEFAULT);
    } else {
        setFont(font);
        setPaper(back);
        setColor(text);
    }
    setCaretForegroundColor(text);
    setMarginsFont(font);
    setMarginsBackgroundColor(settings_colour(s.line_numbers_background_color));
    setMarginsForegroundColor(settings_colour(s.line_numbers_text_color));
    setFoldMarginColors(back, back);
    setMarkerBackgroundColor(error_line_colour(s), error_line);
    setTabWidth(std::clamp(s.tab_size, 1, 64));
    apply_undo_collection();
    m_number_digits = 0;
    update_line_number_width();
}

void SourceEditor::set_read_only(bool on)
{
    m_read_only = on;
    apply_read_only();
    apply_undo_collection();
}

void SourceEditor::set_editing_enabled(bool on)
{
    m_editing_enabled = on;
    apply_read_only();
}

void SourceEditor::apply_read_only()
{
    setReadOnly(m_read_only || !m_editing_enabled);
}

void SourceEditor::set_syntax_language(SyntaxLanguage language)
{
    m_language = language;
    const bool basic = language == SyntaxLanguage::basic;
    const bool coloured = basic || language == SyntaxLanguage::assembler;
    if (m_lexer && (!coloured || m_lexer->basic() != basic)) {
        setLexer(nullptr);
        delete m_lexer;
        m_lexer = nullptr;
    }
    if (coloured && !m_lexer) {
        m_lexer = new SourceLexer(this, basic);
        setLexer(m_lexer);
    }
}

void SourceEditor::finish_setup()
{
    apply_settings(m_settings);
    if (m_lexer) m_lexer->keywords.clear();
}

void SourceEditor::keyword_add(const QString& word)
{
    if (m_lexer) m_lexer->keywords.add(platform::latin1_bytes(word));
}

int SourceEditor::keyword_count() const
{
    return m_lexer ? static_cast<int>(m_lexer->keywords.size()) : 0;
}

void SourceEditor::goto_line(int line)
{
    if (lines() == 0) return;
    const int l = std::clamp(line, 1, lines()) - 1;
    setCursorPosition(l, 0);
    ensureLineVisible(l);
}

void SourceEditor::scroll_to_line(int line)
{
    if (line >= 1 && line <= lines()) ensureLineVisible(line - 1);
}

int SourceEditor::caret_line() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int SourceEditor::caret_position() const
{
    return static_cast<int>(SendScintilla(SCI_GETCURRENTPOS));
}

void SourceEditor::set_caret_position(int position)
{
    const long n = SendScintilla(SCI_GETLENGTH);
    const long to = position == caret_end ? n : std::clamp<long>(position, 0, n);
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(to));
}

void SourceEditor::select_line(int line)
{
    if (line < 1 || line > lines()) return;
    if (line < lines()) setSelection(line - 1, 0, line, 0);
    else setSelection(line - 1, 0, line - 1, lineLength(line - 1));
}

void SourceEditor::caret_to_line_start(int line)
{
    if (line >= 1 && line <= lines()) setCursorPosition(line - 1, 0);
}

SourceEditor::Place SourceEditor::place() const
{
    Place p;
    getCursorPosition(&p.line, &p.column);
    p.top = firstVisibleLine();
    return p;
}

void SourceEditor::return_to(const Place& p)
{
    // A caret line past the new text's end: the caret goes to that end, in view, where
    // typing lands.
    const int last = lines() - 1;
    const bool past_end = p.line > last;
    const int line = std::min(p.line, last);
    // The line's text without its line end: a column past it would go to the next line.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    setCursorPosition(line, past_end ? static_cast<int>(end - start)
                                     : std::min(p.column, static_cast<int>(end - start)));
    setFirstVisibleLine(std::min(p.top, last));
    if (past_end) ensureCursorVisible();
}

QString SourceEditor::word_at_caret() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return wordAtLineIndex(line, index);
}

void SourceEditor::format_text()
{
    // Only what is on screen is coloured again; the rest is coloured when it shows.
    const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long count = SendScintilla(SCI_LINESONSCREEN) + 1;
    const long from = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    long to = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first + count));
    if (to < 0) to = SendScintilla(SCI_GETLENGTH);
    recolor(static_cast<int>(from), static_cast<int>(to));
}

QString SourceEditor::previous_line_text() const
{
    return line_text(caret_line() - 1);
}

void SourceEditor::wheel_scroll_down()
{
    SendScintilla(SCI_LINESCROLL, 0UL,
                  static_cast<long>(std::max(1, m_settings.scroll_wheel_step)));
}

void SourceEditor::wheel_scroll_up()
{
    SendScintilla(SCI_LINESCROLL, 0UL,
                  -static_cast<long>(std::max(1, m_settings.scroll_wheel_step)));
}

void SourceEditor::update_line_number_width()
{
    const int digits = std::max(3, static_cast<int>(QString::number(lines()).size()));
    if (digits == m_number_digits && m_settings.line_numbers_enabled) return;
    m_number_digits = digits;
    setMarginWidth(number_margin, m_settings.line_numbers_enabled
                                      ? QString(digits + 1, QLatin1Char('9'))
                                      : QString());
    if (!m_settings.line_numbers_enabled) setMarginWidth(number_margin, 0);
}

void SourceEditor::mousePressEvent(QMouseEvent* e)
{
    // A click in the margins is the margins' own event (a mark, a line), not the text's.
    int margins_width = 0;
    for (int m = 0; m < margins(); ++m) margins_width += marginWidth(m);
    if (e->position().x() >= margins_width)
        emit mouse_down(button_code(e->button()), shift_code(e->modifiers()),
                        static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    // The control's own paste of the X primary selection stops at a NUL.
    if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        setFocus();
        paste_at(e->position().toPoint(),
                 QApplication::clipboard()->mimeData(QClipboard::Selection));
        return;
    }
    QsciScintilla::mousePressEvent(e);
}

void SourceEditor::mouseReleaseEvent(QMouseEvent* e)
{
    QsciScintilla::mouseReleaseEvent(e);
    emit mouse_up(button_code(e->button()), shift_code(e->modifiers()),
                  static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

void SourceEditor::mouseMoveEvent(QMouseEvent* e)
{
    if (m_focus_with_mousemove && !hasFocus() && window()->isActiveWindow()) setFocus();
    emit mouse_move(button_code(e->buttons()), shift_code(e->modifiers()),
                    static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    QsciScintilla::mouseMoveEvent(e);
}

void SourceEditor::keyPressEvent(QKeyEvent* e)
{
    emit key_down(e->key(), shift_code(e->modifiers()));
    const auto bound_to = [this, e](QsciCommand::Command command) {
        return key_bound_to(*this, e, command);
    };
    // The keys of the control's paste and line copy, which lose what follows a NUL,
    // and of its Undo go to the pane's own.
    // Shift+Tab comes as Backtab, which the control takes for Shift+Tab.
    const bool tab = bound_to(QsciCommand::Tab);
    const bool backtab = e->key() == Qt::Key_Backtab || bound_to(QsciCommand::Backtab);
    // Tab, Shift+Tab, Delete, Backspace and Cut over a rectangle are one change of
    // the pane's, where the control makes one a row.
    if (bound_to(QsciCommand::Paste)) {
        paste();
    } else if (bound_to(QsciCommand::Undo)) {
        undo();
    } else if (bound_to(QsciCommand::LineCopy)) {
        copy_lines();
    } else if (bound_to(QsciCommand::SelectionCut)) {
        cut_selection();
    } else if (!((tab || backtab) && (indent_lines(tab) || indent_rectangle(tab)))
               && !((bound_to(QsciCommand::Delete) || bound_to(QsciCommand::DeleteBack))
                    && delete_rectangle() >= 0)) {
        QsciScintilla::keyPressEvent(e);
        return;
    }
    e->accept();
}

void SourceEditor::focusInEvent(QFocusEvent* e)
{
    QsciScintilla::focusInEvent(e);
    emit focus_in();
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();   // the owner window opens its own menu on the right button
}

}   // namespace platform
