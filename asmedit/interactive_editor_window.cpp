/*
 * Drives the interactive editor window: a 20-row view of the listing model, plus a builder where
 * group templates, an argument picker or a keypad appear in one shared place. Every mouse press on
 * these labels arrives through eventFilter, which passes it to select_listing_line, picker_click,
 * start_instruction or keypad_press. An instruction starts from a template, and pick_argument runs
 * again after each placeholder is filled until none remain and Append or Update appear. Delete,
 * Insert and Update only arm a pending flag, and the next click on a listed line carries it out.
 * Saving keeps the written text so later changes can be detected.
 */
#include "asmedit/interactive_editor_window.h"

#include "asmedit/source_save.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "platform/unsaved_work.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/output_plan.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace asmedit {

namespace {

const QString select_group = QStringLiteral("Select Group");
const QString selection_caption = QStringLiteral("Please make your selection for argument");

// Makes a style-sheet fragment; colours("black", "white") gives "color: black; background-color:
// white;". The trailing semicolon lets cell append a border declaration.
QString colours(const char* fore, const char* back)
{
    return QStringLiteral("color: %1; background-color: %2;")
        .arg(QLatin1String(fore), QLatin1String(back));
}

// A centred label whose style always ends with a one-pixel black border; template, picker and
// keypad cells are all made here.
QLabel* cell(const QString& text, QWidget* parent, const QString& style)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(style + QStringLiteral(" border: 1px solid black;"));
    return l;
}

// The instruction being built and the placeholder being filled.
QFont big_font()
{
    QFont f(QStringLiteral("Arial"), 14);
    f.setBold(true);
    return f;
}

// The mode keys use these, white when idle and pale cyan for the current mode; they carry no
// border, so keypad_mode_show adds it.
const QString key_style_white = colours("black", "rgb(255,255,255)");
const QString key_style_active = colours("black", "rgb(192,255,255)");

}   // namespace

InteractiveEditorWindow::InteractiveEditorWindow(shell::AppContext& ctx,
                                                 shell::WindowRegistry& windows,
                                                 shell::WheelHook* wheel, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                       | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowCloseButtonHint)
{
    hook_wheel(wheel);
    setWindowTitle(QStringLiteral("Interactive Assembler Editor"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);

    auto* layout = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    build_listing_area(grid);
    layout->addLayout(grid);
    layout->addWidget(build_builder_area(), 1);
    // This needs every widget built first, since the reset touches the combo box, the frames, the
    // buttons and the scroll bar.
    listing_reset();
    // The hint already counts the hidden parts, because the frame stack has the tallest frame's
    // height and the prompt and finishing buttons keep their size when hidden, so fixing it now
    // stops later resizing.
    setFixedSize(sizeHint());
    // The listing rows, templates, keypad and displays keep their own colours.
    using look::ThemeColor;
    set_theme_table(
        {{{this}, ThemeColor::back, std::nullopt},
         {{m_on_top}, ThemeColor::control_back, ThemeColor::control_fore},
         {{m_headings.begin(), m_headings.end()}, ThemeColor::value_back, ThemeColor::value_fore},
         {{m_frames.begin(), m_frames.end()}, ThemeColor::frame_back, ThemeColor::frame_fore}});
}

void InteractiveEditorWindow::build_listing_area(QGridLayout* grid)
{
    auto* label_head = new QLabel(QStringLiteral("Label"), this);
    auto* inst_head = new QLabel(QStringLiteral("Instruction"), this);
    m_headings = {label_head, inst_head};
    // Coloured by the theme.
    for (QLabel* l : {label_head, inst_head}) l->setAlignment(Qt::AlignCenter);
    grid->addWidget(label_head, 0, 0);
    grid->addWidget(inst_head, 0, 1);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(9.75);
    const QFontMetrics fm(fixed);
    for (int k = 0; k < visible_rows; ++k) {
        auto* adr = new QLabel(this);
        auto* inst = new QLabel(this);
        adr->setAlignment(Qt::AlignCenter);
        adr->setStyleSheet(colours("rgb(128,128,255)", "rgb(43,43,43)"));
        inst->setStyleSheet(colours("rgb(128,255,255)", "rgb(43,43,43)"));
        // The label column fits "L0000" plus padding, and the instruction column is twenty 'M'
        // widths wide.
        adr->setFixedWidth(fm.horizontalAdvance(QStringLiteral("L0000")) + 8);
        inst->setFixedWidth(fm.horizontalAdvance(QLatin1Char('M')) * 20);
        for (QLabel* l : {adr, inst}) {
            l->setFont(fixed);
            l->setFixedHeight(fm.height() + 2);
            // This routes clicks on either cell of a row to eventFilter, which hands them to
            // select_listing_line with the row index.
            l->installEventFilter(this);
            grid->addWidget(l, k + 1, l == adr ? 0 : 1);
        }
        m_adr[static_cast<std::size_t>(k)] = adr;
        m_inst[static_cast<std::size_t>(k)] = inst;
    }
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // The value is the 1-based number of the first line shown; listing_print widens the range and
    // enables the bar once there are more than 20 lines.
    m_scroll->setRange(1, 1);
    m_scroll->setPageStep(visible_rows);
    m_scroll->setEnabled(false);
    grid->addWidget(m_scroll, 1, 2, visible_rows, 1);
    // Any value change, from dragging, mouse_wheel or listing_reset, repaints the rows;
    // listing_print blocks this signal while it adjusts the bar, so it does not call itself.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { listing_print(); });
}

QPushButton* InteractiveEditorWindow::add_button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    // A name used twice would replace the earlier entry in the map.
    m_buttons[name] = b;
    return b;
}

QPushButton* InteractiveEditorWindow::button(const QString& name) const
{
    const auto it = m_buttons.find(name);
    // Unknown names give null; the callers here dereference the result directly, so every name
    // they use must be one registered in build_builder_area.
    return it == m_buttons.end() ? nullptr : it->second;
}

QWidget* InteractiveEditorWindow::build_builder_area()
{
    auto* area = new QWidget(this);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    auto row = [v](std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        for (QWidget* w : widgets) h->addWidget(w);
        v->addLayout(h);
    };
    row({add_button(QStringLiteral("command_clear"), QStringLiteral("Clear Listing")),
         add_button(QStringLiteral("command_save"), QStringLiteral("Save Listing"))});
    row({add_button(QStringLiteral("command_delete"), QStringLiteral("Delete Line")),
         add_button(QStringLiteral("command_insert"), QStringLiteral("Insert Line")),
         add_button(QStringLiteral("command_add"), QStringLiteral("Add Lines"))});
    // The finishing buttons come and go; their row keeps its height.
    auto* finish = new QWidget(area);
    auto* fh = new QHBoxLayout(finish);
    fh->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, caption] :
         {std::pair{"command_append", "Append"}, std::pair{"command_update", "Update"},
          std::pair{"command_cancel", "Cancel"}}) {
        // The button is created with this window as parent and then moved into the finishing row,
        // so hiding it leaves a gap of the same size.
        QPushButton* b = add_button(QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setParent(finish);
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
        fh->addWidget(b);
    }
    v->addWidget(finish);
    connect(button(QStringLiteral("command_clear")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::clear_command);
    connect(button(QStringLiteral("command_save")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::save_command);
    connect(button(QStringLiteral("command_delete")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::delete_command);
    connect(button(QStringLiteral("command_insert")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::insert_command);
    connect(button(QStringLiteral("command_add")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::add_lines_command);
    connect(button(QStringLiteral("command_append")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::append_command);
    connect(button(QStringLiteral("command_update")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::update_command);
    connect(button(QStringLiteral("command_cancel")), &QPushButton::clicked, this,
            &InteractiveEditorWindow::cancel_command);

    m_lininst = new QLabel(area);
    m_lininst->setAlignment(Qt::AlignCenter);
    const QFont big = big_font();
    m_lininst->setFont(big);
    m_lininst->setStyleSheet(colours("rgb(192,0,0)", "rgb(255,224,192)"));
    m_lininst->setMinimumHeight(QFontMetrics(big).height() + 6);
    v->addWidget(m_lininst);

    m_groups = new QComboBox(area);
    m_groups->setPlaceholderText(select_group);
    // Combo items follow template_groups order, so combo index i names m_frames[i]; choose_group
    // relies on this.
    for (const TemplateGroup& g : template_groups()) m_groups->addItem(QString::fromLatin1(g.name));
    m_groups->setCurrentIndex(-1);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so the code calls
    // choose_group itself after clearing the selection.
    connect(m_groups, &QComboBox::activated, this, [this] { choose_group(); });
    v->addWidget(m_groups);

    // The group frames, the picker and the keypad share one place.
    auto* stack = new QWidget(area);
    auto* sg = new QGridLayout(stack);
    sg->setContentsMargins(0, 0, 0, 0);
    int tallest = 0;
    for (std::size_t i = 0; i < template_groups().size(); ++i) {
        const TemplateGroup& g = template_groups()[i];
        auto* f = new QGroupBox(QString::fromLatin1(g.name), stack);
        auto* fg = new QGridLayout(f);
        fg->setSpacing(3);
        for (std::size_t t = 0; t < g.templates.size(); ++t) {
            const QString caption = QString::fromLatin1(g.templates[t]);
            QLabel* c = cell(caption, f, colours("black", "white"));
            c->installEventFilter(this);
            // eventFilter looks the cell up here, and the caption becomes the text
            // start_instruction builds from.
            m_templates[c] = caption;
            // Templates run three to a row: template 7 goes to row 2, column 1.
            fg->addWidget(c, static_cast<int>(t / 3), static_cast<int>(t % 3));
        }
        m_frames[i] = f;
    }
    m_frames[12] = build_picker();
    m_frames[13] = build_keypad();
    // All 14 frames share grid cell (0,0) and start hidden; at most one is meant to show, and the
    // tallest sets the stack's minimum height.
    for (QGroupBox* f : m_frames) {
        // The picker and keypad were built with this window as parent, so every frame is moved
        // into the stack here.
        f->setParent(stack);
        sg->addWidget(f, 0, 0, Qt::AlignTop);
        tallest = std::max(tallest, f->sizeHint().height());
        f->hide();
    }
    stack->setMinimumHeight(tallest);
    v->addWidget(stack);

    m_prompt = new QPlainTextEdit(area);
    m_prompt->setReadOnly(true);
    m_prompt->setFocusPolicy(Qt::NoFocus);
    m_prompt->setPlainText(
        QStringLiteral("Please select a line in the listing by clicking on the\n"
                       "corresponding 'Label' or 'Instuction' field!"));
    m_prompt->setStyleSheet(colours("black", "rgb(255,192,192)"));
    // The box is three text lines tall, the prompt's two lines plus room; it keeps its space while
    // hidden.
    m_prompt->setFixedHeight(QFontMetrics(m_prompt->font()).height() * 3 + 8);
    QSizePolicy pp = m_prompt->sizePolicy();
    pp.setRetainSizeWhenHidden(true);
    m_prompt->setSizePolicy(pp);
    m_prompt->hide();
    v->addWidget(m_prompt);
    v->addStretch(1);

    m_on_top = new QCheckBox(QStringLiteral("Always On Top"), area);
    join_on_top(m_on_top);
    v->addWidget(m_on_top, 0, Qt::AlignRight);
    return area;
}

QGroupBox* InteractiveEditorWindow::build_picker()
{
    // pick_argument fills m_arg and the eight choice texts.
    auto* f = new QGroupBox(selection_caption, this);
    auto* g = new QGridLayout(f);
    const QFont big = big_font();
    m_arg = new QLabel(f);
    m_arg->setFont(big);
    m_arg->setAlignment(Qt::AlignCenter);
    g->addWidget(m_arg, 0, 0, 1, 2);
    for (int i = 0; i < 8; ++i) {
        QLabel* c = cell(QString(), f, colours("black", "white"));
        c->installEventFilter(this);
        m_sel[static_cast<std::size_t>(i)] = c;
        // Choices run two to a row under the argument, so cell 5 goes to row 3, column 1.
        g->addWidget(c, 1 + i / 2, i % 2);
    }
    return f;
}

QGroupBox* InteractiveEditorWindow::build_keypad()
{
    auto* f = new QGroupBox(selection_caption, this);
    auto* g = new QGridLayout(f);
    g->setSpacing(3);
    const QFont big = big_font();
    m_arg2 = new QLabel(f);
    m_arg2->setFont(big);
    m_arg2->setAlignment(Qt::AlignCenter);
    g->addWidget(m_arg2, 0, 0, 1, 6);
    // Keys up to key::label fill six columns from row 1, so key 13 goes to row 3, column 1. The
    // keys after the label key and before accept go in row 4, from column 1, by their offset from
    // key::hex.
    for (int k = 0; k < key::count; ++k) {
        QString style = key_style_white;
        if (k <= 9) style = colours("black", "rgb(255,255,192)");
        else if (k <= 15) style = colours("black", "rgb(255,192,192)");
        else if (k == key::label) style = colours("black", "rgb(192,255,192)");
        QLabel* c = cell(QString::fromLatin1(keypad_caption(k)), f, style);
        c->installEventFilter(this);
        m_keys[static_cast<std::size_t>(k)] = c;
        if (k <= key::label) g->addWidget(c, 1 + k / 6, k % 6);
        else if (k < key::accept) g->addWidget(c, 4, 1 + (k - key::hex));
    }
    m_arg3 = new QLabel(f);
    m_arg3->setFont(big);
    m_arg3->setStyleSheet(QStringLiteral("color: rgb(0,64,64);"));
    g->addWidget(m_arg3, 5, 0, 1, 4);
    // The accept key is placed here, beside the entry display, instead of in the loop.
    g->addWidget(m_keys[key::accept], 5, 4, 1, 2);
    return f;
}

QLabel* InteractiveEditorWindow::template_cell(const QString& caption) const
{
    // The search is linear, and the first cell in the map's pointer order wins if captions repeat;
    // the result is null when nothing matches.
    for (const auto& [c, text] : m_templates)
        if (text == caption) return c;
    return nullptr;
}

bool InteractiveEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* label = qobject_cast<QLabel*>(watched);
    const auto k = std::find(m_keys.begin(), m_keys.end(), label);
    // Releases on keys are seen before the filtering below, so a release always clears the held
    // flag.
    if (label && k != m_keys.end() && type == QEvent::MouseButtonRelease) m_key_down = false;
    const bool press = type == QEvent::MouseButtonPress;
    const bool double_click = type == QEvent::MouseButtonDblClick;
    // The cast below is reached only for presses and double clicks, which are mouse events.
    if (!label || (!press && !double_click)
        || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // A sequence of press, release, double click gives two keypad presses, since the release
    // cleared the flag. A sequence of press, press, double click gives two presses as well,
    // because the flag is still set and the double click is dropped.
    if (k != m_keys.end()) {
        // A double click on a key is two presses, whether or not the platform
        // sends a press before the double click.
        if (press || !m_key_down) keypad_press(static_cast<int>(k - m_keys.begin()));
        m_key_down = true;
        return true;
    }
    // Other cells ignore double clicks but still consume them.
    if (!press) return true;
    for (int r = 0; r < visible_rows; ++r)
        if (label == m_adr[static_cast<std::size_t>(r)]
            || label == m_inst[static_cast<std::size_t>(r)]) {
            select_listing_line(r);
            return true;
        }
    if (const auto s = std::find(m_sel.begin(), m_sel.end(), label); s != m_sel.end()) {
        picker_click(static_cast<int>(s - m_sel.begin()));
        return true;
    }
    if (const auto t = m_templates.find(label); t != m_templates.end()) {
        start_instruction(t->second);
        return true;
    }
    // Headings and display labels fall through to the default handling.
    return QWidget::eventFilter(watched, event);
}

void InteractiveEditorWindow::set_line_buttons_enabled(bool on)
{
    // These are the five line buttons; Append, Update and Cancel are shown and hidden separately.
    for (const char* name :
         {"command_delete", "command_insert", "command_clear", "command_save", "command_add"})
        button(QString::fromLatin1(name))->setEnabled(on);
}

void InteractiveEditorWindow::hide_finish_buttons()
{
    for (const char* name : {"command_cancel", "command_append", "command_update"})
        button(QString::fromLatin1(name))->hide();
}

void InteractiveEditorWindow::listing_reset()
{
    // The model goes back to 30 blank lines, and the builder and every pending operation are
    // dropped.
    m_listing.listing_reset();
    m_builder = {};
    m_pending_delete = m_pending_insert = m_pending_update = false;
    m_groups->setEnabled(true);
    m_groups->setCurrentIndex(-1);
    // With no group selected, this only hides the group frames.
    choose_group();
    m_lininst->clear();
    hide_finish_buttons();
    m_frames[12]->hide();
    m_frames[13]->hide();
    m_prompt->hide();
    // A window closed during a line operation comes back with every button usable.
    set_line_buttons_enabled(true);
    m_scroll_to_end = false;
    // A change of value repaints at once through valueChanged; the explicit listing_print below
    // covers the case where the value was already 1.
    m_scroll->setValue(1);
    listing_print();
}

void InteractiveEditorWindow::listing_print()
{
    const int count = m_listing.line_count();
    const int maximum = count <= visible_rows ? 1 : count - (visible_rows - 1);
    const QSignalBlocker block(m_scroll);
    m_scroll->setEnabled(count > visible_rows);
    m_scroll->setMaximum(maximum);   // a value above it drops to it
    // append_command sets this after a new line is added at the end, so that line scrolls into
    // view.
    if (m_scroll_to_end) {
        m_scroll->setValue(maximum);
        m_scroll_to_end = false;
    }
    const int first = m_scroll->value();
    for (int k = 0; k < visible_rows; ++k) {
        const int n = first + k;
        // Line numbers are 1-based, and rows past the last line are left blank.
        const bool shown = n <= count;
        m_adr[static_cast<std::size_t>(k)]->setText(
            shown ? platform::latin1(m_listing.line(n).label) : QString());
        m_inst[static_cast<std::size_t>(k)]->setText(
            shown ? platform::latin1(m_listing.line(n).instruction) : QString());
    }
}

void InteractiveEditorWindow::choose_group()
{
    for (int i = 0; i < 12; ++i) m_frames[static_cast<std::size_t>(i)]->hide();
    const int index = m_groups->currentIndex();
    // While a group is open, Delete and Insert stay disabled so no line operation starts during an
    // instruction; Cancel undoes this.
    if (index >= 0 && index < 12) {
        m_frames[static_cast<std::size_t>(index)]->show();
        button(QStringLiteral("command_cancel"))->show();
        button(QStringLiteral("command_delete"))->setEnabled(false);
        button(QStringLiteral("command_insert"))->setEnabled(false);
    }
    m_on_top->setFocus();
}

void InteractiveEditorWindow::start_instruction(const QString& template_text)
{
    // Clearing the group hides its frame, but Cancel stays shown and Delete and Insert stay
    // disabled from the earlier choice. The combo box stays locked until Append, Update or Cancel.
    m_groups->setCurrentIndex(-1);
    choose_group();
    m_groups->setEnabled(false);
    m_builder.start(platform::latin1_bytes(template_text));
    m_lininst->setText(template_text);
    pick_argument();
}

void InteractiveEditorWindow::pick_argument()
{
    const std::string p = m_builder.placeholder();
    // With no placeholder left the instruction is complete; Update is offered only when the
    // listing has at least one line.
    if (p.empty()) {
        button(QStringLiteral("command_append"))->show();
        if (m_listing.line_count() >= 1) button(QStringLiteral("command_update"))->show();
        return;
    }
    if (!is_keypad_placeholder(p)) {
        m_arg->setText(platform::latin1(p));
        // Choices left empty show blank cells, which picker_click ignores.
        const std::array<std::string, 8> choices = picker_choices(p);
        for (std::size_t i = 0; i < 8; ++i) m_sel[i]->setText(platform::latin1(choices[i]));
        m_frames[12]->show();
        return;
    }
    m_frames[13]->show();
    m_arg2->setText(platform::latin1(p));
    // Each keypad placeholder starts from a fresh entry and mode.
    m_builder.keypad = {};
    show_keypad_entry();
    keypad_mode_show();
}

void InteractiveEditorWindow::picker_click(int i)
{
    const QString choice = m_sel[static_cast<std::size_t>(i)]->text();
    // A blank cell leaves the picker open and the placeholder unfilled.
    if (choice.isEmpty()) return;
    m_frames[12]->hide();
    m_builder.pick(platform::latin1_bytes(choice));
    m_lininst->setText(platform::latin1(m_builder.lininst));
    pick_argument();
}

void InteractiveEditorWindow::show_keypad_entry()
{
    m_arg3->setText(platform::latin1(m_builder.keypad.entry));
}

void InteractiveEditorWindow::keypad_mode_show()
{
    const int mode = static_cast<int>(m_builder.keypad.keypad_mode);
    // The key whose offset from key::hex equals the mode value is highlighted; the style replaces
    // the cell's, so the border is added again.
    for (int k : {key::hex, key::dec, key::lab})
        m_keys[static_cast<std::size_t>(k)]->setStyleSheet(
            (k - key::hex == mode ? key_style_active : key_style_white)
            + QStringLiteral(" border: 1px solid black;"));
}

void InteractiveEditorWindow::keypad_press(int k)
{
    if (k != key::accept) {
        const KeypadMode before = m_builder.keypad.keypad_mode;
        // The qualification is needed, because the member of the same name would otherwise hide
        // the free function that edits the entry.
        asmedit::keypad_press(m_builder.keypad, k);
        show_keypad_entry();
        if (m_builder.keypad.keypad_mode != before) keypad_mode_show();
        return;
    }
    // An empty result refuses the entry. A nonzero value is a line number whose label the
    // instruction now uses, and that line's label is kept in the source.
    const std::optional<int> used = m_builder.accept(m_listing.labels());
    if (!used) {
        show_keypad_entry();   // refused: the entry stays, zero-filled
        return;
    }
    if (*used) m_listing.set_label_used(*used);
    m_frames[13]->hide();
    m_lininst->setText(platform::latin1(m_builder.lininst));
    pick_argument();
}

void InteractiveEditorWindow::append_command()
{
    // The model reports a new line only when no blank line follows the last instruction; filling
    // an existing blank line keeps the view where it is.
    if (m_listing.append(m_builder.lininst)) m_scroll_to_end = true;
    hide_finish_buttons();
    button(QStringLiteral("command_delete"))->setEnabled(true);
    button(QStringLiteral("command_insert"))->setEnabled(true);
    m_groups->setEnabled(true);
    m_builder.lininst.clear();
    m_lininst->clear();
    listing_print();
}

void InteractiveEditorWindow::begin_line_operation()
{
    m_groups->setEnabled(false);
    // The combo box and the line buttons stay locked until a listed line is clicked, and
    // select_listing_line unlocks them.
    set_line_buttons_enabled(false);
    m_prompt->show();
}

void InteractiveEditorWindow::update_command()
{
    hide_finish_buttons();
    // The finished instruction stays in the builder until a line is chosen for it.
    m_pending_update = true;
    begin_line_operation();
}

void InteractiveEditorWindow::cancel_command()
{
    hide_finish_buttons();
    button(QStringLiteral("command_delete"))->setEnabled(true);
    button(QStringLiteral("command_insert"))->setEnabled(true);
    m_groups->setEnabled(true);
    m_groups->setCurrentIndex(-1);
    choose_group();
    // The text in progress is dropped, and the picker and keypad are hidden in case a placeholder
    // was open.
    m_builder.lininst.clear();
    m_lininst->clear();
    m_frames[12]->hide();
    m_frames[13]->hide();
}

void InteractiveEditorWindow::delete_command()
{
    m_pending_delete = true;
    begin_line_operation();
}

void InteractiveEditorWindow::insert_command()
{
    m_pending_insert = true;
    begin_line_operation();
}

void InteractiveEditorWindow::select_listing_line(int row)
{
    if (!m_pending_delete && !m_pending_insert && !m_pending_update) return;
    const int n = row + m_scroll->value();
    if (n > m_listing.line_count()) return;   // an empty row: still waiting
    m_prompt->hide();
    m_groups->setEnabled(true);
    set_line_buttons_enabled(true);
    // Delete takes precedence over insert, and insert over update, if more than one flag were set.
    if (m_pending_delete) {
        m_listing.delete_line(n);
    } else if (m_pending_insert) {
        // A blank line with a new label takes position n, and the old line n moves down.
        m_listing.insert_line(n);
    } else {
        m_listing.update_line(n, m_builder.lininst);
        m_builder.lininst.clear();
        m_lininst->clear();
    }
    m_pending_delete = m_pending_insert = m_pending_update = false;
    listing_print();
}

void InteractiveEditorWindow::add_lines_command()
{
    m_scroll_to_end = false;
    m_listing.add_lines();
    listing_print();
}

void InteractiveEditorWindow::on_load()
{
    m_saved_text.clear();
    listing_reset();
}

bool InteractiveEditorWindow::may_drop_listing()
{
    // The question is asked only when the listing differs from the last saved text; the save
    // offered is save_command, whose false result keeps the listing.
    return platform::may_drop_unsaved(
        m_ctx.dialogs, m_listing.unsaved_since(m_saved_text),
        QStringLiteral("Interactive Assembler Editor listing has been modified.\r\n"
                       "Do you want to save it?"),
        [this] { return save_command(); });
}

bool InteractiveEditorWindow::query_close()
{
    return may_drop_listing();
}

void InteractiveEditorWindow::clear_command()
{
    if (!may_drop_listing()) return;
    m_saved_text.clear();
    listing_reset();
    button(QStringLiteral("command_clear"))->setFocus();
}

bool InteractiveEditorWindow::save_command()
{
    const shell::Result<std::string> source = m_listing.source_text();
    // An empty listing or a dangling label reference is reported before any path is asked for.
    if (!source) {
        m_ctx.show(source, this);
        return false;
    }
    const QString path = ask_source_save_path(m_ctx);
    // An empty path means no name was chosen, and nothing is written.
    if (path.isEmpty()) return false;
    QPushButton* save = button(QStringLiteral("command_save"));
    const std::optional<shell::Result<bool>> w = shell::save_to_chosen_name(
        *m_ctx.file_holders, m_ctx.dialogs, QStringLiteral("Save Listing"), path, *source.value,
        [&](bool writing) {
            // Save is disabled and the pacer yields while writing, then Save is enabled again and
            // takes the focus.
            save->setEnabled(!writing);
            if (writing) m_ctx.pacer.yield();
            else save->setFocus();
        });
    // An empty optional returns false quietly, and a failed result is shown first.
    if (!w) return false;
    if (!*w) {
        m_ctx.show(*w);
        return false;
    }
    // Remembering the exact text written lets unsaved_since compare the listing against it.
    m_saved_text = *source.value;
    m_ctx.notice(
        QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" saved."),
        platform::MsgStyle::plain, this);
    return true;
}

void InteractiveEditorWindow::mouse_wheel(int, int rotation, int, int)
{
    // A negative rotation moves three lines toward the end, and a positive one three lines back;
    // setValue repaints through valueChanged.
    const int step = rotation < 0 ? 3 : -3;
    m_scroll->setValue(
        std::clamp(m_scroll->value() + step, m_scroll->minimum(), m_scroll->maximum()));
}

}   // namespace asmedit
