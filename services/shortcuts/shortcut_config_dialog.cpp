/*
 * Runs the "Shortcuts Panel Configuration" dialog. A preview panel sits on top, and below it are
 * clickable command labels, a list of rows with a scroll bar, and a status line, each placed from
 * a design rectangle. Every label click, preview click, wheel turn and scroll runs one
 * ShortcutConfig operation and then calls refresh. Refresh reads the preview layout, list rows,
 * status and scroll position back from the config and places every control below the preview's
 * height. The DesignScale is widened to fit all texts before the ShortcutConfig is made, because
 * the config takes the dialog's scaled width. done closes the config before the dialog ends.
 */
#include "services/shortcuts/shortcut_config_dialog.h"

#include "platform/settings_store.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "shell/windows/tool_window.h"
#include "shell/windows/window_frame.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace services {

namespace {
// The dialog's design in pixels of 15 twips, below the preview.
constexpr int design_width = 441, design_height = 228;
// Label backgrounds: green for adding, red for deleting, grey for line counts and updating.
const QColor green(192, 255, 192), red(255, 192, 192), grey(192, 192, 192);
const QColor dialog_back(224, 224, 224);
const char* const longest_status =
    "Select menu item shortcut from the list for line 1! Or click here to cancel action...";
}   // namespace

// m_scale is declared after m_store and m_update_main but before m_config, so the initialiser list
// may use the store here, and the config is built in the body once the scale is final.
ShortcutConfigDialog::ShortcutConfigDialog(const platform::SettingsStore& store,
                                           std::function<void()> update_main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_store(store), m_update_main(std::move(update_main)),
      m_scale(
          [this, &store] {
              // The main font is applied first, so font() returns it and the scale starts from its
              // height over 13 pixels; a 26-pixel-high font starts both ways at 2.0.
              shell::apply_main_font(this, store);
              return font();
          }(),
          13.0)
{
    setWindowTitle(QStringLiteral("Shortcuts Panel Configuration"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, dialog_back);
    setPalette(p);
    m_preview = new ShortcutPanelWidget(ShortcutPanelKind::preview, this);
    connect(m_preview, &ShortcutPanelWidget::button_clicked, this, [this](int line, int slot) {
        // The preview's lines count from 0, while the config's lines count from 1, as in
        // add_check(1) for the first line; hence line + 1.
        m_config->preview_click(line + 1, slot);
        refresh();
    });
    // Wraps a config operation into a click handler. The config is dereferenced only when the
    // click comes, so these handlers may be built before m_config exists.
    auto act = [this](std::function<void(ShortcutConfig&)> f) {
        return [this, f = std::move(f)] {
            f(*m_config);
            refresh();
        };
    };
    for (int line = 1; line <= 3; ++line) {
        const QByteArray name = "lab_line" + QByteArray::number(line) + "shortcut";
        const QByteArray caption = "Add Line " + QByteArray::number(line) + " Shortcut";
        add_label(name.constData(), caption.constData(), {4, 8 + 20 * (line - 1), 117, 17}, green,
                  act([line](ShortcutConfig& c) { c.add_check(line); }));
    }
    add_label("lab_deleteshortcut", "Delete Shortcut", {4, 76, 117, 17}, red,
              act([](ShortcutConfig& c) { c.delete_mode(); }));
    add_label("lab_deleteall", "Delete All Shortcuts", {4, 96, 117, 17}, red,
              act([](ShortcutConfig& c) { c.delete_all(); }));
    const char* line_captions[] = {"OFF", "1 Lines", "2 Lines", "3 Lines"};
    for (int n = 0; n <= 3; ++n) {
        const QByteArray name = "lab_" + QByteArray::number(n) + "lines";
        add_label(name.constData(), line_captions[n], {4, 124 + 20 * n, 45, 17}, grey,
                  act([n](ShortcutConfig& c) { c.set_lines(n); }));
    }
    // This label is 45 high so that its caption can wrap. That is why it is left out of the width
    // fit below.
    add_label("lab_update", "Update Main Window", {56, 124, 53, 45}, grey, [this] {
        m_config->update_main();
        refresh();
        // The main window is laid out again only after the config has applied its own update; an
        // empty callback is skipped.
        if (m_update_main) m_update_main();
    })->setWordWrap(true);
    // Rows are 17 high but only 16 apart, so neighbours overlap by one pixel. Each row passes its
    // visible index r, from 0, to row_click.
    for (int r = 0; r < ShortcutConfig::list_rows; ++r) {
        const QByteArray name = "lab_sel" + QByteArray::number(r);
        QLabel* row = add_label(name.constData(), "", {128, 8 + 16 * r, 289, 17}, Qt::white,
                                act([r](ShortcutConfig& c) { c.row_click(r); }));
        // Set after set_command_look, which centres the text, so the list reads left-aligned.
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // This style sheet replaces the one set_command_look gave, so the rows lose its border and
        // take plain black on white.
        row->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; }"));
    }
    QLabel* status = add_label("lab_status", "", {4, 208, 433, 17}, QColor(64, 64, 64),
                               act([](ShortcutConfig& c) { c.status_reset(); }));
    // Styled again so the status line shows white text on dark grey with a matching border. A
    // click on it resets the status.
    set_command_look(status, QColor(64, 64, 64), Qt::white);
    // Replaces the pointing hand that CommandLabel sets on every label.
    status->setCursor(Qt::ArrowCursor);

    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setPageStep(5);
    m_scroll->setSingleStep(1);
    // The scroll bar is placed from m_design like the labels but is kept out of m_labels and out
    // of the width fit.
    m_design[m_scroll] = {420, 8, 17, 193};
    // Every list entry and every status text fits its line.
    const QFontMetrics fm(font());
    for (const ShortcutCommand& c : shortcut_commands)
        m_scale.fit(fm.horizontalAdvance(QString::fromLatin1(c.text.data(), c.text.size())) + 8,
                    289);
    m_scale.fit(fm.horizontalAdvance(QString::fromLatin1(longest_status)) + 8, 433);
    // Wheel turns over any child come through eventFilter. Only children existing at this point
    // get the filter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The scroll bar has no text to fit, and the update label's caption wraps instead of widening.
    for (const auto& [w, r] : m_design)
        if (w != m_scroll && w != label(QStringLiteral("lab_update"))) m_scale.fit(w, r.width());
    // The config gets the final scaled width, so nothing after this may widen the scale.
    m_config = std::make_unique<ShortcutConfig>(store, m_preview->metrics(1.0),
                                                m_scale.across(design_width));
    // The scroll range starts at 1; its end comes from the config's list length.
    m_scroll->setRange(1, m_config->scroll_max());
    m_scroll->setValue(1);
    // A user scroll updates the config; refresh sets the bar back without re-entering here.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        m_config->set_scroll(v);
        refresh();
    });
    refresh();
}

ShortcutConfigDialog::~ShortcutConfigDialog() = default;

// Creates a clickable label, records it by object name for label() and by widget for placement,
// and returns it for extra styling. A repeated name would replace the earlier entry in m_labels,
// while both labels keep their design places.
QLabel* ShortcutConfigDialog::add_label(const char* name, const char* caption, QRect design,
                                        const QColor& back, std::function<void()> click)
{
    auto* l = new CommandLabel(QString::fromLatin1(caption), this, std::move(click));
    l->setObjectName(QString::fromLatin1(name));
    set_command_look(l, back);
    m_labels[l->objectName()] = l;
    m_design[l] = design;
    return l;
}

QLabel* ShortcutConfigDialog::label(const QString& name) const
{
    const auto it = m_labels.find(name);
    // Unknown names give nullptr; refresh dereferences lab_status and every lab_sel row, which the
    // constructor always creates.
    return it == m_labels.end() ? nullptr : it->second;
}

void ShortcutConfigDialog::refresh()
{
    // The preview is laid out first, because its height sets the offset of every other control.
    const ShortcutPanelLayout& preview = m_config->preview();
    m_preview->show_layout(preview);
    const int width = m_scale.across(design_width);
    m_preview->setGeometry(0, 0, width, preview.height);
    // The preview pushes every other control down by its height.
    for (const auto& [w, r] : m_design) m_scale.place(w, r, preview.height);
    // The fixed size is the scaled design height plus the preview's; a 37-pixel preview at scale 1
    // gives 37 + 228 = 265.
    setFixedSize(width, preview.height + m_scale.down(design_height));
    // The preview's actual width is passed back after setGeometry, for the config's next preview
    // layout.
    m_config->set_preview_width(m_preview->width());
    label(QStringLiteral("lab_status"))->setText(QString::fromStdString(m_config->status()));
    // rows must hold at least list_rows entries, because each one is indexed.
    const auto rows = m_config->visible_rows();
    for (int r = 0; r < ShortcutConfig::list_rows; ++r)
        label(QStringLiteral("lab_sel%1").arg(r))->setText(QString::fromStdString(rows[r]));
    if (m_scroll->value() != m_config->scroll_value()) {
        // Blocks valueChanged, so moving the bar to the config's value does not call set_scroll
        // and refresh again.
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setValue(m_config->scroll_value());
    }
}

void ShortcutConfigDialog::done(int result)
{
    // However it closes, empty lines are dropped and the result saved.
    m_config->close();
    // Shows the closed state, with empty lines dropped, before the dialog goes.
    refresh();
    QDialog::done(result);
}

void ShortcutConfigDialog::mouseReleaseEvent(QMouseEvent* e)
{
    // Releases on the command labels are accepted there and never reach here, so only clicks on
    // the bare dialog reset the status.
    if (e->button() == Qt::LeftButton) {
        m_config->status_reset();
        refresh();
    }
    QDialog::mouseReleaseEvent(e);
}

void ShortcutConfigDialog::wheel(const QWheelEvent* e)
{
    // A stored 0 turns wheel scrolling off, and a missing setting counts as on. Turns with no
    // vertical part are ignored. The raw delta, usually 120 per notch, goes to the config.
    if (m_store.get_setting_long("Mouse Wheel Enabled", 1) != 0 && e->angleDelta().y() != 0) {
        m_config->wheel(e->angleDelta().y());
        refresh();
    }
}

void ShortcutConfigDialog::wheelEvent(QWheelEvent* e)
{
    wheel(e);
    // Accepted even when the wheel is disabled, so the turn does not pass on to the parent.
    e->accept();
}

bool ShortcutConfigDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Consumed, so a wheel over the scroll bar moves the list only through the config and never
    // through the bar itself.
    if (e->type() == QEvent::Wheel && watched != this) {
        wheel(static_cast<QWheelEvent*>(e));
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void ShortcutConfigDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on every showing, after the base class has made the dialog visible.
    shell::centre_window(this);   // no place of its own is kept
}

}   // namespace services
