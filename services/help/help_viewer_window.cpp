/*
 * A help viewer window with a topic grid on the left, a splitter bar and a read-only text pane.
 * show_document reads and parses a document into m_doc, then fill_text builds one text block per
 * doc_lines entry and fill_grid builds one row per topic entry. Grid clicks scroll the text to the
 * entry's line through that block numbering. Context menus copy plain text, RTF or HTML, print,
 * and change the font size, which is kept in "Help Font Size" beside the splitter's "Help Line
 * Position". The event filter drives the splitter drag, focus following the mouse between the
 * panes, and the grid's wheel.
 */
#include "services/help/help_viewer_window.h"

#include "core/app_identity.h"
#include "platform/latin1.h"
#include "shell/windows/print_command.h"
#include "platform/settings_store.h"
#include "services/help/help_export.h"
#include "services/help/help_navigation.h"
#include "services/help/help_style.h"
#include "services/services_command_ids.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/windows/twips.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace services {
namespace {

// Twips per pixel; every twip size in this file is divided by it.
constexpr int tw = shell::twips_per_pixel;
constexpr int splitter_twips = 45;
constexpr int text_gap_twips = 40;
constexpr int row_twips = 225;
const char* const font_size_key = "Help Font Size";
const char* const line_position_key = "Help Line Position";

// Uses the shared style colours, so the pane matches the HTML and RTF copies.
QColor colour(LineStyle s)
{
    const StyleRgb c = style_colour(s);
    return QColor(c.red, c.green, c.blue);
}

QTextCharFormat style_format(LineStyle s)
{
    QTextCharFormat f;
    // Plain lines get an empty format and keep the pane's own font and colour.
    if (s == LineStyle::plain) return f;
    f.setForeground(colour(s));
    switch (s) {
    case LineStyle::topic:
        f.setFontUnderline(true);
        f.setFontWeight(QFont::Bold);
        break;
    case LineStyle::code:
        // The second family serves where the first is not installed.
        f.setFontFamilies({platform::latin1(code_font), QStringLiteral("DejaVu Sans Mono")});
        f.setFontStyleHint(QFont::Monospace);
        f.setFontFixedPitch(true);
        break;
    case LineStyle::term: f.setFontUnderline(true); break;
    default: break;
    }
    return f;
}

int to_pixels(double twips)
{
    return static_cast<int>(std::lround(twips / tw));
}

}   // namespace

HelpViewerWindow::HelpViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                   QWidget* parent)
    : ToolWindowOf(
        ctx, windows, form_number, parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Viewer"));
    // The window keeps its own grey and takes no theme colours.
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(back);
    setAutoFillBackground(true);

    m_grid = new QTableWidget(this);
    m_grid->setColumnCount(1);
    m_grid->horizontalHeader()->hide();
    // The one column fills the grid beside its scroll bar.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    // Fixed sections with a minimum of 1 let on_load set the row height exactly.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->setShowGrid(false);
    m_grid->setWordWrap(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Per-item scrolling keeps a whole row at the top, which set_top_row and the wheel stepping
    // work in.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse tracking lets moves without a pressed button reach the event filter, which moves focus
    // to the pane under the pointer.
    m_grid->viewport()->setMouseTracking(true);

    m_splitter = new QLabel(this);
    QPalette bar = m_splitter->palette();
    bar.setColor(QPalette::Window, QColor(224, 224, 224));
    m_splitter->setPalette(bar);
    m_splitter->setAutoFillBackground(true);
    m_splitter->setCursor(Qt::SizeHorCursor);

    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setUndoRedoEnabled(false);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    m_text->viewport()->setMouseTracking(true);
    // Tab stops given in twips become pixels; past the last one, stops fall every 720 twips.
    QTextOption option = m_text->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (const int t : tab_stops_twips)
        tabs.append(QTextOption::Tab(double(t) / tw, QTextOption::LeftTab));
    option.setTabs(tabs);
    option.setTabStopDistance(720.0 / tw);
    m_text->document()->setDefaultTextOption(option);

    // The hidden checkbox holds the on-top state; the menu action only mirrors it through toggled
    // and clicks it when chosen.
    m_on_top = new QCheckBox(QStringLiteral("Always On Top"), this);
    m_on_top->hide();
    m_on_top->setChecked(true);
    join_on_top(m_on_top);
    restore_always(true);

    m_text_menu = new QMenu(this);
    // Each command calls the given member function pointer on this window.
    auto add = [this](QMenu* menu, const char* name, const char* caption, auto command) {
        return m_named.add_command(menu, QString::fromLatin1(name), QString::fromLatin1(caption),
                                   {}, [this, command] { (this->*command)(); });
    };
    add(m_text_menu, cmd::menucopy, "Copy", &HelpViewerWindow::copy_text);
    add(m_text_menu, cmd::menucopyrtf, "Copy RTF", &HelpViewerWindow::copy_rtf);
    m_named.add_command(m_text_menu, cmd::menucopyhtml, QStringLiteral("Copy HTML"), {},
                        [this] { exporthtml(false); });
    m_named.add_command(m_text_menu, cmd::menucopyhtmlbodyonly,
                        QStringLiteral("Copy HTML (body only)"), {}, [this] { exporthtml(true); });
    add(m_text_menu, cmd::menuprint, "Print", &HelpViewerWindow::print_text);
    add(m_text_menu, cmd::menufontincrease, "Font Increase", &HelpViewerWindow::font_increase);
    add(m_text_menu, cmd::menufontdecrease, "Font Decrease", &HelpViewerWindow::font_decrease);
    add(m_text_menu, cmd::menufontreset, "Font Reset", &HelpViewerWindow::font_reset);
    QAction* on_top =
        m_named.add_command(m_text_menu, cmd::menualwaysontop, QStringLiteral("Always On Top"), {},
                            [this] { m_on_top->click(); });
    on_top->setCheckable(true);
    on_top->setChecked(true);
    connect(m_on_top, &QCheckBox::toggled, on_top, &QAction::setChecked);
    m_grid_menu = new QMenu(this);
    add(m_grid_menu, cmd::menushowall, "Show All Subtopics", &HelpViewerWindow::show_all_subtopics);
    add(m_grid_menu, cmd::menuhideall, "Hide All Subtopics", &HelpViewerWindow::hide_all_subtopics);

    connect(m_text, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_text_menu->popup(m_text->viewport()->mapToGlobal(p)); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_grid_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { click_row(row); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { double_click_row(row); });
    // The tooltip follows the current row with its indent and one leading dash stripped; the text
    // goes through Latin-1 bytes because strip_leading_dash works on bytes.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        const QTableWidgetItem* item = row >= 0 ? m_grid->item(row, 0) : nullptr;
        m_grid->setToolTip(
            item ? platform::latin1(strip_leading_dash(platform::latin1_bytes(item->text())))
                 : QString());
    });
    // The viewports are watched as well, because mouse and wheel events reach them and not the
    // views.
    for (QObject* o : {static_cast<QObject*>(m_splitter), static_cast<QObject*>(m_text),
                       static_cast<QObject*>(m_grid), static_cast<QObject*>(m_text->viewport()),
                       static_cast<QObject*>(m_grid->viewport())})
        o->installEventFilter(this);

    // Sizes are in twips: 9000 by 7000 to open with, and at least 4000 by 3000.
    resize(9000 / tw, 7000 / tw);
    setMinimumSize(4000 / tw, 3000 / tw);
    keep_size(shell::KeptSize::frame);
    // Printing goes through the shell's print dialog; print_text does nothing while this is unset.
    print = [this](const QString& title, const QString& text) {
        shell::print_text_with_dialog(m_ctx, this, title, text);
    };
}

QAction* HelpViewerWindow::action(const QString& name) const
{
    return m_named.action(name);
}

void HelpViewerWindow::on_load()
{
    // A row is 225 twips high, or the font's height plus 2 pixels when that is taller.
    const int row = std::max(to_pixels(row_twips), m_grid->fontMetrics().height() + 2);
    m_grid->verticalHeader()->setDefaultSectionSize(row);
    apply_font_size();
    m_grid->setFocus();
    // Pane 2 is the grid and pane 1 the text; mouse_wheel and the event filter read this.
    m_focus_pane = 2;
}

void HelpViewerWindow::show_document(DocKind kind)
{
    // The window opens even when the read then fails.
    open_window();
    const shell::Result<std::string> read =
        read_help_document(shell::byte_path(m_ctx.data_folder), kind);
    // On failure the previous document, grid and title stay as they were.
    if (!read) {
        m_ctx.show(read, this);
        return;
    }
    // The built-in copy stands in for one that could not be written: said once a document.
    if (!read.message.empty() && m_told_unwritten.insert(kind).second) m_ctx.show(read, this);
    // m_doc is replaced before both fills, which read only it.
    m_doc = parse_help_text(*read.value);
    setWindowTitle(platform::latin1(help_document_file(kind).caption));
    fill_text();
    fill_grid(true);
    m_doc_kind = kind;
}

void HelpViewerWindow::fill_text()
{
    m_text->setUpdatesEnabled(false);
    QTextDocument* doc = m_text->document();
    // clear leaves one empty block, so the first line takes that block's format instead of
    // inserting a new block.
    doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    QTextBlockFormat plain_block;
    QTextBlockFormat code_block;
    code_block.setLeftMargin(double(code_indent_twips) / tw);
    const std::size_t count = m_doc.doc_lines.size();
    for (std::size_t d = 0; d < count; ++d) {
        const DocLine& line = m_doc.doc_lines[d];
        // The last line stays unstyled, as the manuals have always looked.
        const LineStyle style = d + 1 < count ? line.style : LineStyle::plain;
        // Code lines get a left margin of code_indent_twips.
        const QTextBlockFormat& block = style == LineStyle::code ? code_block : plain_block;
        if (d == 0) c.setBlockFormat(block);
        else c.insertBlock(block, QTextCharFormat());
        // A bare line feed stays inside its line.
        QString text = platform::latin1(line.text);
        // insertText would start a new block at a LF; the line separator keeps block numbers equal
        // to doc_lines indices, which scroll_text_to_line and selection_or_all depend on.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (style == LineStyle::term) {
            // Latin-1 maps each byte to one QChar, so the term's byte length is also its length in
            // the QString.
            const auto term = static_cast<qsizetype>(term_of(line.text).size());
            c.insertText(text.left(term), style_format(style));
            c.insertText(text.mid(term), QTextCharFormat());
        } else {
            c.insertText(text, style_format(style));
        }
    }
    c.endEditBlock();
    m_text->moveCursor(QTextCursor::Start);
    // A newly filled document starts at its top.
    m_text->verticalScrollBar()->setValue(0);
    m_text->setUpdatesEnabled(true);
}

void HelpViewerWindow::apply_font_size()
{
    const int size = m_ctx.settings.get_setting_long(font_size_key, help_font_size_default);
    QFont f;
    // The clamp applies only to the font; the stored setting stays as it is.
    f.setPointSize(std::clamp(size, 1, 400));
    m_text->setFont(f);
}

void HelpViewerWindow::change_font_size(int size)
{
    m_ctx.settings.save_setting_long(font_size_key, size);
    apply_font_size();
}

void HelpViewerWindow::font_increase()
{
    const int size = m_ctx.settings.get_setting_long(font_size_key, help_font_size_default);
    // The size is saved only when the step changes it, so at either end of the range nothing is
    // written.
    if (help_font_increase(size) != size) change_font_size(help_font_increase(size));
}

void HelpViewerWindow::font_decrease()
{
    const int size = m_ctx.settings.get_setting_long(font_size_key, help_font_size_default);
    if (help_font_decrease(size) != size) change_font_size(help_font_decrease(size));
}

void HelpViewerWindow::font_reset()
{
    change_font_size(help_font_size_default);
}

void HelpViewerWindow::fill_grid(bool subtopics_shown)
{
    m_grid->setUpdatesEnabled(false);
    const auto& entries = m_doc.topic_entries;
    const int rows = static_cast<int>(entries.size());
    // The old items are deleted before the grid is resized to the new entries.
    m_grid->clearContents();
    m_grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const TopicEntry& e = entries[static_cast<std::size_t>(r)];
        auto* item = new QTableWidgetItem(platform::latin1(e.text));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_grid->setItem(r, 0, item);
        // Topics always show; subtopics and keywords are hidden when subtopics_shown is false.
        m_grid->setRowHidden(r, !subtopics_shown && e.kind == EntryKind::subtopic);
    }
    if (rows > 0) {
        // Every refill returns the grid to its first row, so Show All and Hide All also lose the
        // scroll position.
        m_grid->setCurrentCell(0, 0);
        m_grid->scrollToTop();
    }
    m_grid->setUpdatesEnabled(true);
}

void HelpViewerWindow::show_all_subtopics()
{
    fill_grid(true);
}

void HelpViewerWindow::hide_all_subtopics()
{
    fill_grid(false);
}

void HelpViewerWindow::click_row(int row)
{
    // Grid rows and topic_entries share indices, so row r scrolls to entry r's line.
    if (row < 0 || row >= static_cast<int>(m_doc.topic_entries.size())) return;
    scroll_text_to_line(m_doc.topic_entries[static_cast<std::size_t>(row)].line);
}

void HelpViewerWindow::double_click_row(int row)
{
    const auto& entries = m_doc.topic_entries;
    const int rows = static_cast<int>(entries.size());
    // The last row has nothing after it to toggle, and a subtopic row toggles nothing either.
    if (row < 0 || row >= rows - 1) return;
    if (entries[static_cast<std::size_t>(row)].kind == EntryKind::subtopic) return;
    // Each row between this topic and the next flips on its own, so a mixed set of hidden rows
    // stays mixed, inverted.
    for (int r = row + 1; r < rows && entries[static_cast<std::size_t>(r)].kind != EntryKind::topic;
         ++r)
        m_grid->setRowHidden(r, !m_grid->isRowHidden(r));
}

void HelpViewerWindow::scroll_text_to_line(int line)
{
    // Block numbers equal doc_lines indices, as fill_text builds them; an invalid block leaves the
    // pane where it was.
    const QTextBlock block = m_text->document()->findBlockByNumber(line);
    if (!block.isValid()) return;
    m_text->setUpdatesEnabled(false);
    m_text->setTextCursor(QTextCursor(block));
    // The whole layout first, so the scroll range reaches the end of the text.
    QAbstractTextDocumentLayout* layout = m_text->document()->documentLayout();
    layout->documentSize();
    const double top = layout->blockBoundingRect(block).top();
    // floor keeps the block's top edge in view instead of rounding past it.
    m_text->verticalScrollBar()->setValue(static_cast<int>(std::floor(top)));
    m_text->setUpdatesEnabled(true);
}

void HelpViewerWindow::focuskeyword(const QString& ul)
{
    const std::optional<HelpTarget> t =
        focus_keyword(m_doc, m_doc_kind, platform::latin1_bytes(ul));
    if (!t) return;
    // The current cell moves first and the top row after, so the top row set_top_row picks is the
    // one that stays; last, the text scrolls to the entry's line.
    m_grid->setCurrentCell(t->current_row, 0);
    set_top_row(t->top_row);
    click_row(t->current_row);
}

int HelpViewerWindow::top_row() const
{
    // rowAt gives -1 for an empty grid, which becomes 0.
    return std::max(m_grid->rowAt(0), 0);
}

int HelpViewerWindow::top_line() const
{
    // The block under the text pane's top-left corner, two pixels in.
    return m_text->cursorForPosition(QPoint(2, 2)).blockNumber();
}

void HelpViewerWindow::set_top_row(int row)
{
    const int rows = m_grid->rowCount();
    if (rows == 0) return;
    row = std::clamp(row, 0, rows - 1);
    // A hidden row cannot stand at the top: the next visible one does.
    int r = row;
    while (r < rows && m_grid->isRowHidden(r)) ++r;
    // When every row from there down is hidden, the search goes up instead and stops at row 0 even
    // if that row is hidden.
    if (r == rows)
        for (r = row; r > 0 && m_grid->isRowHidden(r); --r) {}
    m_grid->scrollTo(m_grid->model()->index(r, 0), QAbstractItemView::PositionAtTop);
}

void HelpViewerWindow::wheel_notch(bool down)
{
    std::vector<bool> visible(static_cast<std::size_t>(m_grid->rowCount()));
    for (int r = 0; r < m_grid->rowCount(); ++r)
        visible[static_cast<std::size_t>(r)] = !m_grid->isRowHidden(r);
    const int top = top_row();
    // The steps count only visible rows; set_top_row then moves past any hidden row the step lands
    // on.
    set_top_row(down ? scroll_topics_down(visible, top) : scroll_topics_up(visible, top));
}

void HelpViewerWindow::mouse_wheel(int, int rotation, int x, int y)
{
    // Over the grid the grid turns itself; the text pane scrolls by itself too.
    if (m_focus_pane != 2) return;
    const QWidget* port = m_grid->viewport();
    // x and y are mapped from global coordinates; a negative rotation scrolls down.
    if (port->rect().contains(port->mapFromGlobal(QPoint(x, y)))) return;
    wheel_notch(rotation < 0);
}

std::pair<int, int> HelpViewerWindow::selection_or_all() const
{
    // With no selection the whole shown text is used.
    const int all = static_cast<int>(m_doc.shown_text.size());
    const QTextCursor c = m_text->textCursor();
    if (!c.hasSelection()) return {0, all};
    // A pane position maps to shown_text as its line's start plus its offset within the block: 3
    // into block 2 with start 40 gives 43. Block separators count one in the pane and two in
    // shown_text, and this mapping absorbs the difference.
    auto offset = [&](int position) {
        const QTextBlock block = m_text->document()->findBlock(position);
        const int n = block.blockNumber();
        // A block beyond doc_lines maps to the end.
        if (n < 0 || n >= static_cast<int>(m_doc.doc_lines.size())) return all;
        return std::min(
            m_doc.doc_lines[static_cast<std::size_t>(n)].start + position - block.position(), all);
    };
    return {offset(c.selectionStart()), offset(c.selectionEnd())};
}

void HelpViewerWindow::copy_text()
{
    const auto [from, to] = selection_or_all();
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setText(platform::latin1(
        std::string_view(m_doc.shown_text)
            .substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
}

void HelpViewerWindow::copy_rtf()
{
    const auto [from, to] = selection_or_all();
    RtfFont font;
    // RTF uses the "Main Font" setting, Tahoma when unset, at the help font size clamped as
    // apply_font_size clamps it.
    font.name = m_ctx.settings.get_setting("Main Font", "Tahoma");
    font.points =
        std::clamp(m_ctx.settings.get_setting_long(font_size_key, help_font_size_default), 1, 400);
    const std::string rtf = export_rtf(m_doc, from, to, font);
    auto* data = new QMimeData;
    const QByteArray bytes(rtf.data(), static_cast<qsizetype>(rtf.size()));
    // The same bytes go under both RTF MIME names; the clipboard takes ownership of data.
    data->setData(QStringLiteral("text/rtf"), bytes);
    data->setData(QStringLiteral("application/rtf"), bytes);
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setMimeData(data);
}

void HelpViewerWindow::exporthtml(bool bodyonly)
{
    // The caption is the window title, which show_document set to the document's caption.
    const std::string html =
        export_html(m_doc, core::app_title, platform::latin1_bytes(windowTitle()), bodyonly);
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setText(platform::latin1(html));
}

void HelpViewerWindow::print_text()
{
    if (print) print(windowTitle(), platform::latin1(m_doc.shown_text));
}

void HelpViewerWindow::lay_out()
{
    if (isMinimized()) return;
    // Set while the geometry changes, so mouse moves caused by the splitter moving under the
    // pointer are not taken as drag steps.
    m_in_layout = true;
    const long stored =
        m_ctx.settings.get_setting_long(line_position_key, help_line_position_default);
    const long p = clamp_help_line_position(stored);
    // An out-of-range stored position is written back clamped, so the setting stays within
    // 2000..8000.
    if (p != stored) m_ctx.settings.save_setting_long(line_position_key, static_cast<int>(p));
    const int h = height();
    // The grid gets p ten-thousandths of the width: 600 pixels at 3000 gives 180.
    const int w = static_cast<int>(std::lround(double(width()) * p / 10000.0));
    const int gap = to_pixels(text_gap_twips);
    m_grid->setGeometry(0, 0, w, h);
    m_splitter->setGeometry(w, 0, to_pixels(splitter_twips), h);
    // The text pane starts 40 twips after the grid's edge and never gets a negative width.
    m_text->setGeometry(w + gap, 0, std::max(width() - w - gap, 0), h);
    m_in_layout = false;
}

void HelpViewerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lay_out();
}

bool HelpViewerWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse_event = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                             || type == QEvent::MouseButtonRelease;
    if (mouse_event && watched == m_splitter) {
        // Only these are QMouseEvents; the splitter gets every other kind too.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_splitter_dragging = true;
            // The press x is relative to the splitter; because lay_out moves the splitter along
            // with the pointer, dx stays the pointer's offset from where the bar was grabbed.
            m_drag_start_x = static_cast<int>(std::lround(mouse->position().x()));
        } else if (type == QEvent::MouseMove && m_splitter_dragging && !m_in_layout) {
            const int dx = static_cast<int>(std::lround(mouse->position().x())) - m_drag_start_x;
            // The splitter's left edge plus dx becomes the new stored position, then the panes are
            // laid out again from it.
            const long p = dragged_help_line_position(m_splitter->x(), dx, width());
            m_ctx.settings.save_setting_long(line_position_key, static_cast<int>(p));
            lay_out();
        } else if (type == QEvent::MouseButtonRelease) {
            // Any button release ends the drag.
            m_splitter_dragging = false;
        }
    } else if (type == QEvent::FocusIn && watched == m_text) {
        m_focus_pane = 1;
    } else if (type == QEvent::FocusIn && watched == m_grid) {
        m_focus_pane = 2;
    } else if (type == QEvent::MouseMove && watched == m_text->viewport()) {
        // Focus follows the pointer: moving over the text takes focus from the grid, and the
        // branch below does the reverse.
        if (m_focus_pane == 2) m_text->setFocus();
    } else if (type == QEvent::MouseMove && watched == m_grid->viewport()) {
        if (m_focus_pane == 1) m_grid->setFocus();
    } else if (type == QEvent::Wheel && watched == m_grid->viewport()) {
        // The grid turns three visible rows a notch, hidden rows skipped.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Deltas add up and each 120 makes one notch, with the remainder carried over, so two
        // events of 60 make one notch; a negative delta scrolls down.
        m_wheel_rest += delta;
        while (std::abs(m_wheel_rest) >= 120) {
            wheel_notch(m_wheel_rest < 0);
            m_wheel_rest += m_wheel_rest < 0 ? 120 : -120;
        }
        // The event is consumed, so the grid's own scrolling never runs.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}   // namespace services
