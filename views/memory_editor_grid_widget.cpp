/*
 * Draws the memory editors' byte grid and its column header from a text set by the owner, with a
 * fixed-pitch font whose metrics give every cell's pixel position. The owner supplies a fill
 * callback and calls invalidate; the grid marks itself stale and either repaints at once or waits
 * for a single-shot frame timer, so many invalidations between two paints give one repaint and one
 * fill. The fill callback runs only when a paint or a reader of lines or marker finds the grid
 * stale. Typing happens in a small line edit laid over one hex cell, whose keys this widget
 * filters and turns into the entered and moved signals.
 */
#include "views/memory_editor_grid_widget.h"
#include "platform/latin1.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace views {

QFont grid_font()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamilies(
        {QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"), f.family()});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSizeF(9);
    return f;
}

// The advance of '0' is the unit. The address field "ADDR: " is 6 units wide and each byte cell,
// two digits and a blank, is 3. With a 7 px '0' that gives grid_left 42 and cell_width 21.
GridGeometry grid_geometry(const QFont& font)
{
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(QLatin1Char('0'));
    return {6 * w, 3 * w, fm.lineSpacing()};
}

// CR and LF are kept so that set_lines can still split the text on "\r\n". Every other character
// without a printable glyph becomes U+00B7.
QString shown_text(const std::string& bytes)
{
    QString s = platform::latin1(bytes);
    for (QChar& c : s)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && !c.isPrint()) c = QChar(0xB7);
    return s;
}

// A rate outside 20..250 Hz, or no primary screen, falls back to 16 ms. At 60 Hz this gives
// 1000/60 = 16 ms and at 144 Hz it gives 6 ms.
int frame_ms()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double hz = s ? s->refreshRate() : 60.0;
    return hz >= 20 && hz <= 250 ? static_cast<int>(1000.0 / hz) : 16;
}

ByteGridWidget::ByteGridWidget(QWidget* parent, int text_columns)
    : QWidget(parent), m_text_columns(text_columns), m_entry(new QLineEdit(this))
{
    setFont(grid_font());
    m_geometry = grid_geometry(font());
    m_char_width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    m_entry->setMaxLength(2);
    m_entry->setAlignment(Qt::AlignCenter);
    m_entry->setFrame(false);
    m_entry->setFont(font());
    m_entry->setTextMargins(0, 0, 0, 0);
    m_entry->setContentsMargins(0, 0, 0, 0);
    m_entry->setStyleSheet(
        QStringLiteral("QLineEdit { background: #FFFFE0; color: black;"
                       " border: 1px solid black; padding: 0px; }"));
    // Two pixels taller than a line, so the box's 1 px border fits above and below the digits.
    // show_entry shifts it up and left by 1 px to match.
    m_entry->resize(m_geometry.cell_width, m_geometry.row_height + 2);
    m_entry->hide();
    // Keys and focus loss of the box reach eventFilter below before the line edit sees them.
    m_entry->installEventFilter(this);
    m_frame.setSingleShot(true);
    // The interval is read once, so a refresh-rate change later on does not alter it.
    m_frame.setInterval(frame_ms());
    connect(&m_frame, &QTimer::timeout, this, [this] { update(); });
}

void ByteGridWidget::set_text_columns(int columns)
{
    m_text_columns = columns;
    // The character column changes the width in sizeHint. adjustSize makes the change take effect
    // without waiting for a layout pass.
    updateGeometry();
    adjustSize();
}

QSize ByteGridWidget::sizeHint() const
{
    const int hex = m_geometry.grid_left + 16 * m_geometry.cell_width;
    // The character column is one blank unit plus 16 characters. It is dropped when the column
    // count is hex_columns or less.
    const int chars = m_text_columns > hex_columns ? m_char_width + 16 * m_char_width : 0;
    return {hex + chars + 4, grid_lines * m_geometry.row_height + 2};
}

GridHeaderWidget::GridHeaderWidget(QWidget* parent) : QWidget(parent)
{
    setFont(grid_font());
    m_geometry = grid_geometry(font());
}

void GridHeaderWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        m_geometry = grid_geometry(font());
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

void ByteGridWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        m_geometry = grid_geometry(font());
        m_char_width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
        m_entry->resize(m_geometry.cell_width, m_geometry.row_height + 2);
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

QSize GridHeaderWidget::sizeHint() const
{
    return {m_geometry.grid_left + 16 * m_geometry.cell_width, m_geometry.row_height + 2};
}

void GridHeaderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(QLatin1Char('0'));
    static const char digits[] = "0123456789ABCDEF";
    // Over the second digit of each byte, as the header text " 0  1  2 ..." stands.
    for (int c = 0; c < 16; ++c)
        p.drawText(m_geometry.grid_left + c * m_geometry.cell_width + w, fm.ascent() + 1,
                   QString(QLatin1Char(digits[c])));
}

// If the timer is already running, the repaint it will cause also covers this invalidation, so the
// timer is not restarted.
void ByteGridWidget::invalidate(bool now)
{
    m_stale = true;
    if (now) update();
    else if (!m_frame.isActive()) m_frame.start();
}

void ByteGridWidget::fill_if_stale() const
{
    if (!m_stale || !fill) return;
    // The flag is cleared before fill runs, so a reader reached from inside fill does not call
    // fill again.
    m_stale = false;
    // The const_cast lets const readers such as lines() refill the mutable members through the
    // owner's callback.
    fill(const_cast<ByteGridWidget&>(*this));
}

void ByteGridWidget::set_lines(const std::string& text)
{
    // The result has one entry per grid line, 16 for a text built by memory_grid_text.
    m_lines = shown_text(text).split(QStringLiteral("\r\n"));
}

void ByteGridWidget::set_marker(std::optional<Cell> cell, const QString& text)
{
    m_marker = cell;
    m_marker_text = text;
}

const QStringList& ByteGridWidget::lines() const
{
    fill_if_stale();
    return m_lines;
}

std::optional<Cell> ByteGridWidget::marker() const
{
    fill_if_stale();
    return m_marker;
}

void ByteGridWidget::show_entry(Cell cell)
{
    m_entry_cell = cell;
    // The cell's column and row give the position. The -1 offsets put the box's border just
    // outside the cell.
    m_entry->move(m_geometry.grid_left + cell.column * m_geometry.cell_width - 1,
                  cell.row * m_geometry.row_height - 1);
    m_entry->clear();
    m_entry->show();
    m_entry->raise();
    m_entry->setFocus();
}

void ByteGridWidget::hide_entry()
{
    m_entry->hide();
    m_entry_cell.reset();
}

void ByteGridWidget::paintEvent(QPaintEvent*)
{
    fill_if_stale();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(font()).ascent();
    // Each field is drawn at its own cell, so the cells are where the geometry says
    // whatever the face's fractional advances or a wider fallback glyph.
    const GridGeometry& g = m_geometry;
    const int chars_left = g.grid_left + 16 * g.cell_width + m_char_width;
    for (int r = 0; r < m_lines.size(); ++r) {
        const QString& line = m_lines[r];
        const int y = r * g.row_height + ascent;
        // The first five characters are "ADDR:", drawn from x = 0.
        p.drawText(0, y, line.left(5));
        // A hex field starts at index 6 + 3c, so for c = 2 the digits are at indices 12 and 13.
        // The loop stops at the first field a short line does not fully contain.
        for (int c = 0; c < 16 && 6 + 3 * c + 2 <= line.size(); ++c)
            p.drawText(g.grid_left + c * g.cell_width, y, line.mid(6 + 3 * c, 2));
        // Index hex_columns (54) is the separating blank, so the characters start at index 55.
        for (int k = 0; hex_columns + 1 + k < line.size(); ++k)
            p.drawText(chars_left + k * m_char_width, y, QString(line[hex_columns + 1 + k]));
    }
    // The marker is painted after the lines so its fill covers the hex digits of that cell. It is
    // 2 characters wide plus 1 px on each side.
    if (m_marker) {
        const QRect cell(m_geometry.grid_left + m_marker->column * m_geometry.cell_width,
                         m_marker->row * m_geometry.row_height, 2 * m_char_width,
                         m_geometry.row_height);
        p.fillRect(cell.adjusted(-1, 0, 1, 0), palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(cell.left(), cell.top() + ascent, m_marker_text);
    }
}

void ByteGridWidget::mouseReleaseEvent(QMouseEvent* e)
{
    emit released(e->position().toPoint());
}

bool ByteGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other watched objects pass on unchanged.
    if (watched != m_entry) return QWidget::eventFilter(watched, event);
    auto arrow = [](int key) -> std::optional<NavKey> {
        switch (key) {
        case Qt::Key_Left: return NavKey::left;
        case Qt::Key_Up: return NavKey::up;
        case Qt::Key_Right: return NavKey::right;
        case Qt::Key_Down: return NavKey::down;
        default: return std::nullopt;
        }
    };
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Consuming Return stops the line edit from handling it itself. The owner decides
            // whether the box stays or moves.
            emit entered(m_entry->text());
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide_entry();
            return true;
        }
        // Consuming the arrow press stops the line edit from moving its text cursor. Other keys
        // return false and reach the line edit.
        return arrow(k->key()).has_value();   // arrows act on release
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (const auto key = arrow(k->key())) {
            emit moved(*key);
            return true;
        }
        return false;
    }
    // Losing focus closes the box, but the event still reaches the line edit.
    case QEvent::FocusOut: hide_entry(); return false;
    default: return false;
    }
}

}   // namespace views
