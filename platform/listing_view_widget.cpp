/*
 * A read-only scrolling pane that shows a listing held in a shared ListingRows, with a caret, a
 * selection, and row highlights for marks, the current instruction and a hit, beside optional
 * line-number and marks margins. Rows are numbered from 1 and columns are byte offsets within a
 * row. byte_edges gives each byte's x in pixels and links points to spots: spot_at maps a pointer
 * to a spot, and place_caret clamps that spot and scrolls to it. Painting lays out only the
 * visible rows and widens m_widest as it goes, and the sideways scroll range is recomputed from
 * that. Clicks in the margins become signals rather than caret moves.
 */
#include "platform/listing_view_widget.h"

#include "platform/latin1.h"
#include "platform/source_editor_widget_colours.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace platform {
namespace {

// The selection's colour, as the control's.
const QColor selection_colour(192, 192, 192);

// The keys keyPressEvent moves the caret with; event() also claims them ahead of the window's
// shortcuts unless Alt is held.
bool navigation_key(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

// Bytes a double click takes together, as the control's: a word (letters, digits, '_'
// and the bytes past ASCII), a run of blanks, or a run of other signs.
int byte_kind(unsigned char c)
{
    if (c == ' ' || c == '\t') return 0;
    // `c | 0x20` folds upper case onto lower ('A', 0x41, becomes 'a', 0x61), so one range test
    // covers both; kind 0 is blanks, 1 word bytes, 2 any other sign.
    const bool word =
        (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c >= 0x80;
    return word ? 1 : 2;
}

// The run of bytes of one kind that holds byte `i` (past the row's end: its last byte).
std::pair<int, int> run_at(std::string_view text, int i)
{
    const auto n = static_cast<int>(text.size());
    // An empty row has the empty run {0, 0}, so a double click on it selects nothing.
    if (n == 0) return {0, 0};
    const auto at = [&text](int k) {
        return static_cast<unsigned char>(text[static_cast<std::size_t>(k)]);
    };
    // A byte past the end counts as the last one: in "ld a,b" (6 bytes) i = 10 becomes 5, the 'b',
    // whose neighbour ',' is of another kind, so the run is {5, 6}; i = 0 gives {0, 2}, "ld".
    i = std::clamp(i, 0, n - 1);
    const int kind = byte_kind(at(i));
    int begin = i, end = i + 1;
    while (begin > 0 && byte_kind(at(begin - 1)) == kind) --begin;
    while (end < n && byte_kind(at(end)) == kind) ++end;
    return {begin, end};
}

// A copy on the clipboard: the bytes, which the panes take themselves (a NUL
// included), and the Latin-1 text for other programs, made from them when asked, so
// that a copy of a long listing is held once.
class CopiedBytes : public QMimeData {
public:
    // Owns the copied bytes; the clipboard holds this object, so the bytes are stored once and any
    // Latin-1 text is built from them only when another program asks.
    explicit CopiedBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QStringList formats() const override { return {text_format, source_bytes_format}; }
    bool hasFormat(const QString& format) const override
    {
        return format == text_format || format == source_bytes_format;
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (format == source_bytes_format) return m_bytes;
        // Latin-1 maps each byte to one character, so the text has exactly as many characters as
        // the bytes.
        if (format == text_format) return QString::fromLatin1(m_bytes);
        return {};
    }

private:
    inline static const QString text_format = QStringLiteral("text/plain");
    QByteArray m_bytes;
};

}   // namespace

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Mouse tracking makes mouseMoveEvent arrive without a button held, which the mouse_move
    // signal and focus-with-mousemove need; apply_settings runs before any range is set so the
    // font metrics exist.
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    apply_settings(m_settings);
}

void ListingView::set_rows(std::shared_ptr<const ListingRows> rows)
{
    // A new listing starts over: caret and anchor at the default spot, no current or hit row,
    // marks shown, and the widest row unknown until rows are painted again.
    m_rows = std::move(rows);
    m_caret = m_anchor = Spot{};
    m_current = m_hit = 0;
    m_marks_shown = true;
    m_widest = 0;
    m_selecting = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    update_scroll_ranges();
    viewport()->update();
}

QString ListingView::line_text(int row) const
{
    // Rows are 1-based; out of range, or with no listing, the text is empty.
    if (!m_rows || row < 1 || row > lines()) return {};
    std::string text;
    m_rows->row(row, text);
    return latin1(text);
}

QByteArray ListingView::editor_bytes() const
{
    return m_rows ? QByteArray::fromStdString(m_rows->text()) : QByteArray();
}

void ListingView::apply_settings(const EditorPaneSettings& s)
{
    m_settings = s;
    m_font = pane_font(s);
    const QFontMetrics metrics(m_font);
    m_line_height = std::max(1, metrics.height());   // as the control spaces its lines
    m_digit_width = std::max(1, metrics.horizontalAdvance(QLatin1Char('9')));
    // Widths measured in the old font no longer hold, so the widest row is learned again from
    // painting.
    m_widest = 0;
    viewport()->setFont(m_font);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, settings_colour(s.background_color));
    viewport()->setPalette(p);
    update_scroll_ranges();
    viewport()->update();
}

void ListingView::set_syntax_language(SyntaxLanguage language)
{
    m_language = language;
    viewport()->update();
}

void ListingView::keyword_add(const QString& word)
{
    // A plain pane draws no keywords, so none are collected for it.
    if (m_language != SyntaxLanguage::plain) m_keywords.add(latin1_bytes(word));
}

int ListingView::tab_width() const
{
    // The tab size from the settings kept within 1 to 64 spaces, so byte_edges never divides by
    // zero.
    return std::clamp(m_settings.tab_size, 1, 64);
}

// ---- Geometry ----

int ListingView::row_length(int row) const
{
    // The row's length in bytes, 0 with no listing; the bound a caret's column is clamped to.
    std::string text;
    if (m_rows) m_rows->row(row, text);
    return static_cast<int>(text.size());
}

int ListingView::number_width() const
{
    if (!m_settings.line_numbers_enabled) return 0;
    // At least three digits plus one digit of room and 4 pixels: 12345 lines with an 8-pixel digit
    // give (5 + 1) * 8 + 4 = 52 pixels; 0 when the numbers are switched off.
    const int digits = std::max(3, static_cast<int>(std::to_string(lines()).size()));
    return (digits + 1) * m_digit_width + 4;
}

int ListingView::marks_width() const
{
    return m_marks_mode == MarksColumn::none ? 0 : 16;
}

std::vector<int> ListingView::byte_edges(const std::string& text) const
{
    const QFontMetrics metrics(m_font);
    // A tab stop every tab_width spaces, in pixels.
    const int tab = tab_width() * std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    std::vector<int> edges(text.size() + 1, 0);
    int x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A tab jumps to the next stop: with 32-pixel stops x = 10 goes to 32 and x = 32 to 64;
        // edges[i] is the left of byte i and edges[size] the row's whole width.
        x = c == '\t' ? (x / tab + 1) * tab : x + metrics.horizontalAdvance(QChar(c));
        edges[i + 1] = x;
    }
    return edges;
}

int ListingView::first_visible_line() const
{
    // The bar's value is the number of rows above the view, so 0 shows row 1 first.
    return verticalScrollBar()->value() + 1;
}

int ListingView::lines_on_screen() const
{
    // At least one row, so a pane shorter than a row still pages and scrolls.
    return std::max(1, viewport()->height() / line_height());
}

bool ListingView::in_view(int row) const
{
    const int first = first_visible_line();
    return row >= first && row < first + lines_on_screen();
}

void ListingView::update_scroll_ranges()
{
    // Fewer rows on screen (a smaller pane, the sideways bar come): the caret's row, if
    // in view before, stays in view.
    const int first = first_visible_line();
    // m_rows_seen is the count from the last call, so this tells whether the caret was on screen
    // before the pane shrank.
    const bool caret_seen = m_caret.row >= first && m_caret.row < first + m_rows_seen;
    const int on_screen = lines_on_screen();
    verticalScrollBar()->setRange(0, std::max(0, lines() - on_screen));
    verticalScrollBar()->setPageStep(on_screen);
    const int room = std::max(0, viewport()->width() - text_left());
    // The widest row known plus two digits of slack, less the room for text; 0 when everything
    // fits.
    horizontalScrollBar()->setRange(0, std::max(0, m_widest + 2 * m_digit_width - room));
    horizontalScrollBar()->setPageStep(std::max(1, room));
    horizontalScrollBar()->setSingleStep(m_digit_width);
    // Only a shrink is followed: a pane that grows keeps its first row.
    if (caret_seen && on_screen < m_rows_seen) scroll_to_line(m_caret.row);
    m_rows_seen = on_screen;
}

ListingView::Spot ListingView::spot_at(QPoint p, bool byte_under) const
{
    Spot s;
    if (lines() == 0) return s;
    // The row under y, clamped so a point below the last row falls on the last row.
    s.row = std::clamp(first_visible_line() + p.y() / line_height(), 1, lines());
    std::string text;
    m_rows->row(s.row, text);
    const std::vector<int> edges = byte_edges(text);
    const int x = p.x() - text_left() + horizontalScrollBar()->value();
    if (byte_under) {   // the byte whose place holds x
        // The first edge right of x ends the byte under it: edges {0, 8, 16} and x = 10 give index
        // 2, so byte 1; a point left of the text gives 0.
        const auto after = std::upper_bound(edges.begin(), edges.end(), x);
        s.column = std::max(0, static_cast<int>(after - edges.begin()) - 1);
        return s;
    }
    // The nearest boundary between two bytes.
    const auto after = std::lower_bound(edges.begin(), edges.end(), x);
    auto column = static_cast<int>(after - edges.begin());
    if (after == edges.end()) column = static_cast<int>(text.size());
    else if (column > 0 && x - edges[static_cast<std::size_t>(column - 1)] < *after - x) --column;
    s.column = column;
    return s;
}

// ---- Caret and view ----

void ListingView::place_caret(Spot s, bool extend)
{
    // The spot is clamped into the listing; without `extend` the anchor follows the caret and the
    // selection becomes empty.
    if (lines() == 0) return;
    s.row = std::clamp(s.row, 1, lines());
    s.column = std::clamp(s.column, 0, row_length(s.row));
    m_caret = s;
    if (!extend) m_anchor = s;
    ensure_caret_visible();
    viewport()->update();
}

void ListingView::ensure_caret_visible()
{
    scroll_to_line(m_caret.row);
    std::string text;
    if (m_rows) m_rows->row(m_caret.row, text);
    // The row cut at the caret's column, so the last edge of what remains is the caret's x.
    text.resize(
        static_cast<std::size_t>(std::min<int>(m_caret.column, static_cast<int>(text.size()))));
    const int x = byte_edges(text).back();
    QScrollBar* h = horizontalScrollBar();
    const int room = std::max(1, viewport()->width() - text_left());
    // A caret beyond the widest row painted so far widens the sideways range before the bar is
    // moved.
    if (x > m_widest) {
        m_widest = x;
        update_scroll_ranges();
    }
    if (x < h->value()) h->setValue(x);
    else if (x > h->value() + room - m_digit_width) h->setValue(x - room + m_digit_width);
}

void ListingView::goto_line(int row)
{
    if (lines() == 0) return;
    place_caret({std::clamp(row, 1, lines()), 0}, false);
}

void ListingView::scroll_to_line(int row)
{
    if (row < 1 || row > lines()) return;
    const int first = first_visible_line();
    const int on_screen = lines_on_screen();
    // Scrolls only as far as needed: a row above becomes the first, a row below the last (20 rows
    // on screen, row 50: value 30, rows 31 to 50 shown).
    if (row < first) verticalScrollBar()->setValue(row - 1);
    else if (row >= first + on_screen) verticalScrollBar()->setValue(row - on_screen);
}

void ListingView::caret_to_end()
{
    if (lines() > 0) place_caret({lines(), row_length(lines())}, false);
}

void ListingView::caret_to_line_start(int row)
{
    if (row >= 1 && row <= lines()) place_caret({row, 0}, false);
}

void ListingView::wheel_scroll_down()
{
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + std::max(1, m_settings.scroll_wheel_step));
}

void ListingView::wheel_scroll_up()
{
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() - std::max(1, m_settings.scroll_wheel_step));
}

void ListingView::put_selection(const std::function<void(std::string_view)>& put) const
{
    // Nothing is put when there is no listing or the caret and anchor are the same spot.
    if (!m_rows || m_caret == m_anchor) return;
    const Spot from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
    std::string text;
    for (int row = from.row; row <= to.row; ++row) {
        m_rows->row(row, text);
        const auto begin = static_cast<std::size_t>(row == from.row ? from.column : 0);
        const std::size_t end = row == to.row ? static_cast<std::size_t>(to.column) : text.size();
        if (begin < end) put(std::string_view(text).substr(begin, end - begin));
        // Rows are joined by CR LF, with none after the last: a selection from {2, 3} to {3, 1}
        // gives row 2 from its byte 3 on, "\r\n", then the first byte of row 3.
        if (row != to.row) put("\r\n");
    }
}

std::string ListingView::selected_bytes() const
{
    std::string out;
    put_selection([&out](std::string_view bytes) { out.append(bytes); });
    return out;
}

void ListingView::copy_selection() const
{
    QByteArray out;
    put_selection([&out](std::string_view bytes) {
        out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    });
    // An empty selection leaves the clipboard as it was.
    if (out.isEmpty()) return;
    // The clipboard takes ownership of the new data object.
    QApplication::clipboard()->setMimeData(new CopiedBytes(std::move(out)));
}

// ---- Marks ----

void ListingView::show_marks()
{
    m_marks_shown = true;
    viewport()->update();
}

void ListingView::clear_line_marks()
{
    // The marks are only hidden: the listing keeps them, and painting and goto_next_marked_line
    // both check m_marks_shown.
    m_marks_shown = false;
    viewport()->update();
}

void ListingView::goto_next_marked_line()
{
    if (!m_rows || !m_marks_shown) return;
    int row = m_rows->next_marked(m_caret.row);
    // A 0 is taken as no marked row after the caret, and the search starts again from before row
    // 1.
    if (row == 0) row = m_rows->next_marked(0);   // round the end
    if (row > 0) goto_line(row);
}

void ListingView::mark_current_instruction(int row)
{
    // 0 stands for no current row; a row outside the listing clears it.
    m_current = row >= 1 && row <= lines() ? row : 0;
    viewport()->update();
}

void ListingView::clear_tracking_marks()
{
    m_current = 0;
    viewport()->update();
}

void ListingView::show_hit_line(int row)
{
    m_hit = row >= 1 && row <= lines() ? row : 0;
    viewport()->update();
}

void ListingView::set_marks_column_mode(MarksColumn mode)
{
    m_marks_mode = mode;
    update_scroll_ranges();
    viewport()->update();
}

// ---- Events ----

bool ListingView::event(QEvent* e)
{
    // The pane's own keys before the window's shortcuts (Copy is also the Edit menu's).
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing the
        // window's shortcut; with Alt held a navigation key stays with the window.
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)
            || (navigation_key(k->key()) && !(k->modifiers() & Qt::AltModifier))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void ListingView::paint_row(QPainter& p, int row, int y, const std::string& text)
{
    const int h = line_height();
    const int left = text_left() - horizontalScrollBar()->value();
    const int right = viewport()->width();
    const QColor back = settings_colour(m_settings.background_color);
    QColor paper = back;
    // The later checks win: a hit row is drawn over the current instruction, which is drawn over a
    // marked row.
    if (m_marks_shown && m_rows->marked(row)) paper = error_line_colour(m_settings);
    if (row == m_current) paper = current_instruction_colour;
    if (row == m_hit) paper = hit_line_colour;
    if (paper != back) p.fillRect(QRect(0, y, right, h), paper);

    // Only the bytes up to the right edge are laid out and drawn.
    const std::vector<int> all = byte_edges(text);
    // Painting is where rows get measured, so each painted row can widen the known widest row.
    m_widest = std::max(m_widest, all.back());
    std::size_t shown = 0;
    while (shown < text.size() && left + all[shown] < right) ++shown;
    const Spot from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
    if (from != to && row >= from.row && row <= to.row) {
        // A row the selection goes on from is filled to the pane's edge, as its line end.
        const int a = left + (row == from.row ? all[static_cast<std::size_t>(from.column)] : 0);
        // The selection's ends use the edges of all bytes, so a part of the selection past the
        // last drawn byte is still placed correctly.
        const int b = row == to.row ? left + all[static_cast<std::size_t>(to.column)] : right;
        p.fillRect(QRect(a, y, std::max(0, b - a), h), selection_colour);
    }
    m_runs.clear();
    const std::string_view visible = std::string_view(text).substr(0, shown);
    // Styling sees only the visible bytes, so its runs index within them and also within `text`;
    // m_runs is reused between rows.
    if (m_language == SyntaxLanguage::assembler) style_asm_line(visible, m_keywords, m_runs);
    else if (m_language == SyntaxLanguage::basic) style_basic_line(visible, m_keywords, m_runs);
    else m_runs.push_back({0, static_cast<int>(visible.size()), AsmStyle::text});
    const int baseline = y + QFontMetrics(m_font).ascent();
    for (const StyledRun& run : m_runs) {
        p.setPen(style_colour(m_settings, static_cast<int>(run.style)));
        // Each stretch between tabs at its own place.
        for (int i = run.start; i < run.start + run.length;) {
            // Tabs are not drawn: each stretch between them is drawn at its own edge, so the tab
            // stops come from byte_edges rather than from the painter.
            if (text[static_cast<std::size_t>(i)] == '\t') {
                ++i;
                continue;
            }
            int j = i;
            while (j < run.start + run.length && text[static_cast<std::size_t>(j)] != '\t') ++j;
            p.drawText(left + all[static_cast<std::size_t>(i)], baseline,
                       latin1(std::string_view(text).substr(static_cast<std::size_t>(i),
                                                            static_cast<std::size_t>(j - i))));
            i = j;
        }
    }
    // The caret is drawn only while the pane has focus, at a column no further than the row's end.
    if (hasFocus() && row == m_caret.row) {
        p.setPen(settings_colour(m_settings.text_color));
        const int x = left
                      + all[static_cast<std::size_t>(
                          std::min<int>(m_caret.column, static_cast<int>(text.size())))];
        p.drawLine(x, y, x, y + h - 1);
    }
}

void ListingView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setFont(m_font);
    const int h = line_height();
    // The widest row before this paint, to see afterwards whether painting found a wider one.
    const int widest = m_widest;
    std::string text;
    const int first = first_visible_line();
    // One row past the last full one is painted, so a partly shown row at the bottom is drawn too.
    const int last = std::min(lines(), first + lines_on_screen());
    for (int row = first; row <= last; ++row) {
        m_rows->row(row, text);
        paint_row(p, row, (row - first) * h, text);
    }
    // The margins stand still when the text scrolls sideways.
    const int numbers = number_width();
    const int marks = marks_width();
    // The margins are painted after the rows, covering any text scrolled sideways under them.
    p.fillRect(QRect(0, 0, numbers + marks + 2, viewport()->height()),
               settings_colour(m_settings.background_color));
    if (numbers > 0) {
        p.fillRect(QRect(0, 0, numbers, viewport()->height()),
                   settings_colour(m_settings.line_numbers_background_color));
        p.setPen(settings_colour(m_settings.line_numbers_text_color));
        for (int row = first; row <= last; ++row)
            p.drawText(QRect(0, (row - first) * h, numbers - m_digit_width / 2, h),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(row));
    }
    // Ranges are updated only when painting widened the known width.
    if (m_widest != widest) update_scroll_ranges();
}

void ListingView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    update_scroll_ranges();
}

void ListingView::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // 1 for the left button, 2 for the right, 0 for any other; margin clicks pass the code on.
    const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 0;
    // A press in a margin emits the row it is on and never moves the caret; a press there with
    // another button is still consumed.
    if (lines() > 0 && at.x() < number_width() + marks_width()) {
        const int row = std::clamp(first_visible_line() + at.y() / line_height(), 1, lines());
        if (button != 0) {
            if (at.x() < number_width()) emit line_numbers_click(button, row);
            else emit marks_column_click(button, row);
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // Shift extends the selection from the anchor; the drag that follows extends it further.
    place_caret(spot_at(at), e->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (e->button() != Qt::LeftButton || lines() == 0 || at.x() < number_width() + marks_width()) {
        // A margin or a non-left double click counts as one more press.
        mousePressEvent(e);   // the margins take it as a second click
        return;
    }
    // The byte under the pointer rather than the nearest boundary, so a click on the right half of
    // a word's last byte still takes that word.
    const Spot s = spot_at(at, true);
    std::string text;
    m_rows->row(s.row, text);
    const auto [begin, end] = run_at(text, s.column);
    // The anchor at the run's start and the caret at its end select the run with the caret after
    // it.
    m_anchor = {s.row, begin};
    place_caret({s.row, end}, true);
    m_selecting = false;
}

void ListingView::mouseMoveEvent(QMouseEvent* e)
{
    // Focus follows the mouse only when that is switched on and the window is active.
    if (m_focus_with_mousemove && !hasFocus() && window()->isActiveWindow()) setFocus();
    emit mouse_move(button_code(e->buttons()), shift_code(e->modifiers()),
                    static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    // Only a drag that began in the text extends the selection; m_selecting is cleared on release
    // and by a double click.
    if (m_selecting && (e->buttons() & Qt::LeftButton))
        place_caret(spot_at(e->position().toPoint()), true);
}

void ListingView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) m_selecting = false;
}

void ListingView::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        copy_selection();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        if (lines() == 0) return;
        m_anchor = Spot{};
        m_caret = {lines(), row_length(lines())};
        viewport()->update();
        return;
    }
    if (lines() == 0 || !navigation_key(e->key())) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool whole = e->modifiers() & Qt::ControlModifier;
    Spot s = m_caret;
    switch (e->key()) {
    // Rows out of range and a column past the new row's end are clamped by place_caret, so Up on
    // row 1 stays there.
    case Qt::Key_Up: --s.row; break;
    case Qt::Key_Down: ++s.row; break;
    case Qt::Key_PageUp: s.row -= lines_on_screen(); break;
    case Qt::Key_PageDown: s.row += lines_on_screen(); break;
    case Qt::Key_Home: s = whole ? Spot{1, 0} : Spot{s.row, 0}; break;
    case Qt::Key_End:
        s.row = whole ? lines() : s.row;
        s.column = row_length(s.row);
        break;
    case Qt::Key_Left:
        // At a row's start Left goes to the end of the row before it, and Right at a row's end
        // goes to the start of the next.
        if (s.column > 0) --s.column;
        else if (s.row > 1) s = {s.row - 1, row_length(s.row - 1)};
        break;
    case Qt::Key_Right:
        if (s.column < row_length(s.row)) ++s.column;
        else if (s.row < lines()) s = {s.row + 1, 0};
        break;
    default: break;
    }
    place_caret(s, extend);
}

void ListingView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
    emit focus_in();
}

void ListingView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void ListingView::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();   // the owner window opens its own menu on the right button
}

}   // namespace platform
