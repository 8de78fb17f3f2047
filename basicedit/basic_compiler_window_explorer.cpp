// The source explorer pane of the BASIC compiler window.
#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_editor_layout.h"
#include "basicedit/source_explorer_definition.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

namespace basicedit {
namespace {

// A colour setting holds red in its low byte, then green and blue.
QColor setting_colour(long v)
{
    // For example, 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(static_cast<int>(v & 255), static_cast<int>((v >> 8) & 255),
                  static_cast<int>((v >> 16) & 255));
}

std::string bytes_of(const QByteArray& b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}   // namespace

// Builds the popup menu with four items, watches presses on the five tab labels and the grid
// viewport, and runs Definition on a double-click.
SourceExplorerPane::SourceExplorerPane(BasicCompilerWindow& w, shell::AppContext& ctx)
    : m_w(w), m_ctx(ctx), m_grid(w.explorer_grid()), m_menu(new QMenu(&w))
{
    m_menu->setTitle(QStringLiteral("Source Explorer"));
    m_menu->setObjectName(cmd::menu5);
    // Each item gets an object name, so popup_action can find it again by that name.
    auto item = [this](const char* name, const char* caption, auto fn) {
        QAction* a = m_menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    item(cmd::menuinsertkeyword, "Insert Keyword", [this] { insert_keyword(); });
    item(cmd::menudefinition, "Definition", [this] { definition(); });
    m_menu->addSeparator();
    item(cmd::menusortabc, "Sort By Name", [this] { set_sorted(true); })->setCheckable(true);
    item(cmd::menusortloc, "Sort By Location", [this] { set_sorted(false); })->setCheckable(true);

    for (int k = 0; k < 5; ++k) w.explorer_tab(k)->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { definition(); });
}

QAction* SourceExplorerPane::popup_action(const QString& name) const
{
    return m_menu->findChild<QAction*>(name);
}

void SourceExplorerPane::rescan()
{
    const QByteArray text = m_w.editor()->editor_bytes();
    // Included files lie beside the window's file, where the compiler reads them;
    // an untitled text has only the shared last folder.
    std::string folder = m_w.untitled() ? shell::byte_path(m_ctx.options.last_path)
                                        : shell::byte_path(platform::folder_of(m_w.file_path()));
    // The trailing slash lets the builder append file names directly. An empty folder stays empty.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The full lists are kept, so a tab or sort change only needs refresh and no new scan.
    m_lists = explorer_build(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), folder);
    refresh();
    emit rescanned();
}

void SourceExplorerPane::refresh()
{
    const platform::SettingsStore& s = m_ctx.settings;
    // Tab numbers are 1-based, which is why the label at index k is compared as k + 1; the default
    // is tab 1.
    m_tab = explorer_tab_from_setting(s.get_setting_long("Source Explorer Sel", 1));
    const QColor chosen = setting_colour(s.get_setting_long("Source Explorer Sel Color", 0xC0C0C0));
    const QColor other =
        setting_colour(s.get_setting_long("Source Explorer Sel Not Color", 0xE0E0E0));
    for (int k = 0; k < 5; ++k) {
        QLabel* tab = m_w.explorer_tab(k);
        QPalette p = tab->palette();
        p.setColor(QPalette::Window, k + 1 == static_cast<int>(m_tab) ? chosen : other);
        tab->setPalette(p);
    }
    // Any nonzero stored sort value counts as sorted.
    m_shown = explorer_select(m_lists, m_tab, s.get_setting_long("Source Explorer Sort", 0) != 0);
    show_rows();
}

void SourceExplorerPane::show_rows()
{
    // Row 0 is the title and entries start at row 1. The count is at least the fill rows, so the
    // grid covers the pane. For example, with 20 fill rows, 3 entries give 20 rows and 30 entries
    // give 31.
    const int count = static_cast<int>(m_shown.explorer_rows.size());
    // Rows as high as the pane's small font needs, not the style's default.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_grid->font()).height() + 4);
    m_grid->clearContents();
    m_grid->setRowCount(std::max(m_w.explorer_fill_rows(), count + 1));
    auto* header = new QTableWidgetItem(QString::fromLatin1(m_shown.explorer_title));
    QFont f = m_grid->font();
    f.setBold(true);
    header->setFont(f);
    // Enabled only: the title can't be selected or edited.
    header->setFlags(Qt::ItemIsEnabled);
    header->setBackground(QColor(192, 192, 192));
    m_grid->setItem(0, 0, header);
    for (int r = 0; r < count; ++r)
        m_grid->setItem(r + 1, 0,
                        new QTableWidgetItem(
                            platform::latin1(m_shown.explorer_rows[static_cast<std::size_t>(r)])));
}

// `k` is the 1-based tab number that is saved and then read back by refresh.
void SourceExplorerPane::choose_tab(int k)
{
    m_ctx.settings.save_setting_long("Source Explorer Sel", k);
    m_grid->setFocus();
    refresh();
}

QString SourceExplorerPane::current_entry() const
{
    // The title row, or no current row, gives an empty entry. So does a blank fill row, since it
    // has no item.
    if (m_grid->currentRow() < 1) return {};
    const QTableWidgetItem* item = m_grid->item(m_grid->currentRow(), 0);
    return item ? item->text() : QString();
}

void SourceExplorerPane::definition()
{
    if (current_entry().isEmpty()) return;
    platform::SourceEditor* ed = m_w.editor();
    const std::string text = bytes_of(ed->editor_bytes());
    // By the row, not its text: two entries may read alike.
    const std::optional<DefinitionPlace> place = explorer_row_definition(
        text, m_lists, m_shown, m_tab, static_cast<std::size_t>(m_grid->currentRow() - 1));
    if (!place) return;
    ed->setFocus();
    // The anchor is the selection start and the caret its other end; the scroll then brings the
    // caret into view.
    ed->SendScintilla(QsciScintillaBase::SCI_SETSEL,
                      static_cast<unsigned long>(place->selection_start),
                      static_cast<long>(place->caret));
    ed->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void SourceExplorerPane::insert_keyword()
{
    const QString entry = current_entry();
    if (entry.isEmpty()) return;
    const std::string keyword = explorer_insert_keyword(platform::latin1_bytes(entry));
    platform::SourceEditor* ed = m_w.editor();
    ed->setFocus();
    // Straight into the text: the user's clipboard keeps what it holds. By its length,
    // as a name read from the source may hold a NUL.
    ed->replace_selection(QByteArray(keyword.data(), static_cast<qsizetype>(keyword.size())));
}

void SourceExplorerPane::set_sorted(bool sorted)
{
    m_ctx.settings.save_setting_long("Source Explorer Sort", sorted ? 1 : 0);
    m_grid->setFocus();
    refresh();
}

void SourceExplorerPane::prompt_number(const QString& prompt, const char* key, int current, int low,
                                       int high, const QString& refusal)
{
    // A cancelled box answers "", which counts as 0 and is refused.
    const QString a = m_ctx.dialogs.input_box(prompt, QString::number(current));
    const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(a)));
    if (v < low || v > high) {
        m_ctx.notice(refusal, platform::MsgStyle::information, &m_w);
        return;
    }
    m_ctx.settings.save_setting_long(key, v);
    // The window lays itself out again so the new setting takes effect at once.
    m_w.lay_out_window();
}

void SourceExplorerPane::change_width()
{
    prompt_number(QStringLiteral("Enter new Source Explorer Width [100-500 pixels]."),
                  "Source Explorer Width Pixels",
                  read_layout_settings(m_ctx.settings).explorer_width, 100, 500,
                  QStringLiteral("Allowed range 100-500."));
}

void SourceExplorerPane::change_font_size()
{
    prompt_number(QStringLiteral("Enter new Source Explorer Font Size [7-10]."),
                  "Source Explorer Font Size",
                  read_layout_settings(m_ctx.settings).explorer_font_size, 7, 10,
                  QStringLiteral("Allowed range 7-10."));
}

void SourceExplorerPane::toggle_visible()
{
    // The item's check turns over: a stored value other than 1 counts as unchecked.
    const bool visible = !read_layout_settings(m_ctx.settings).explorer_visible;
    m_ctx.settings.save_setting_long("Source Explorer Visible", visible ? 1 : 0);
    m_w.action(cmd::menushowexplorer)->setChecked(visible);
    m_w.lay_out_window();
    m_w.hpanel_hide();
    // The list is rebuilt from the current text only when the pane is being shown.
    if (visible) rescan();
}

void SourceExplorerPane::popup_at(int row, const QPoint& global)
{
    // No popup for the title row, or when the grid holds nothing but the title. A row past the end
    // is clamped to the last row.
    if (row < 1 || m_grid->rowCount() < 2) return;
    row = std::min(row, m_grid->rowCount() - 1);
    // The cell is selected first, so the menu's items act on the clicked row; a blank row then
    // shows no menu.
    m_grid->setCurrentCell(row, 0);
    if (current_entry().isEmpty()) return;
    const bool sorted = m_ctx.settings.get_setting_long("Source Explorer Sort", 0) != 0;
    popup_action(cmd::menusortloc)->setChecked(!sorted);
    popup_action(cmd::menusortabc)
        ->setChecked(m_ctx.settings.get_setting_long("Source Explorer Sort", 0) == 1);
    m_menu->popup(global);
}

bool SourceExplorerPane::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (o == m_grid->viewport()) {
        // Left presses pass on, so the grid's own selection still works.
        if (me->button() != Qt::RightButton) return false;
        const int y = static_cast<int>(me->position().y());
        // A press below the last row (rowAt gives -1) targets the last row, which popup_at then
        // checks.
        const int row = m_grid->rowAt(y) < 0 ? m_grid->rowCount() - 1 : m_grid->rowAt(y);
        popup_at(row, me->globalPosition().toPoint());
        return true;
    }
    for (int k = 0; k < 5; ++k)
        if (o == m_w.explorer_tab(k)) {
            choose_tab(k + 1);
            return true;
        }
    return false;
}

}   // namespace basicedit
