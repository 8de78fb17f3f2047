/*
 * Builds the "Auto Start Options" dialog from the option table: two framed headings, a check box
 * per option and a Close button. Each is recorded with its design rectangle, then sized and placed
 * through DesignScale once the main font is set. dress_dialog colours the dialog, the headings,
 * the twelve other boxes and the Remember box as separate groups. The constructor reloads the
 * options into the caller's object and ticks the boxes. close_command, from Close, Enter, Return
 * or Escape, writes the boxes back, saves and accepts.
 */
#include "services/autostart/auto_start_dialog.h"

#include "platform/settings_store.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "shell/app_context.h"
#include "shell/windows/tool_window.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <vector>

namespace services {

namespace {
// The design in pixels of 15 twips.
constexpr int design_width = 241, design_height = 281;
// Same order as auto_start_options; Remember, last at 260, sits beside Close at 256.
constexpr int check_tops[auto_start_count] = {28,  44,  60,  76,  92,  108, 124,
                                              140, 156, 200, 216, 232, 260};
}   // namespace

AutoStartDialog::AutoStartDialog(const shell::AppContext& ctx, AutoStartOptions& options,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_store(ctx.settings), m_options(options)
{
    setWindowTitle(QStringLiteral("Auto Start Options"));
    // The main font first: the design is scaled to its text height.
    shell::apply_main_font(this, m_store);
    const std::pair<const char*, int> headings[] = {{"Auto Window Open:", 8},
                                                    {"Auto File Load:", 180}};
    // Widgets are gathered with their design rectangles so the scale can pass over all of them
    // twice below.
    std::vector<std::pair<QWidget*, QRect>> design;
    std::vector<QWidget*> headings_shown, boxes;
    for (const auto& [text, top] : headings) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        headings_shown.push_back(l);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        design.push_back({l, {8, top, 165, 17}});
    }
    for (std::size_t i = 0; i < auto_start_count; ++i) {
        const AutoStartOption& o = auto_start_options[i];
        auto* box = new QCheckBox(
            QString::fromLatin1(o.caption.data(), static_cast<qsizetype>(o.caption.size())), this);
        design.push_back({box, {8, check_tops[i], o.id == AutoStart::remember ? 141 : 225, 15}});
        m_boxes[i] = box;
        // Remember is left out of this group so it can take marker colours of its own.
        if (o.id != AutoStart::remember) boxes.push_back(box);
    }
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setDefault(true);
    design.push_back({m_close, {176, 256, 57, 21}});
    connect(m_close, &QPushButton::clicked, this, &AutoStartDialog::close_command);
    DesignScale scale(font(), 13.0);
    // Every widget is fitted to its design width before any is placed.
    for (const auto& [w, r] : design) scale.fit(w, r.width());
    for (const auto& [w, r] : design) scale.place(w, r);
    setFixedSize(scale.across(design_width), scale.down(design_height));

    using look::ThemeColor;
    shell::dress_dialog(
        *this, ctx,
        {{{this}, ThemeColor::back, std::nullopt},
         {headings_shown, ThemeColor::control_back, ThemeColor::control_fore},
         {boxes, ThemeColor::frame_back, ThemeColor::frame_fore},
         {{check_box(AutoStart::remember)}, ThemeColor::marker_back, ThemeColor::marker_fore}});

    // The reload overwrites whatever the caller's object held before the dialog opened.
    m_options = load_auto_start_settings(m_store);
    for (const AutoStartOption& o : auto_start_options)
        check_box(o.id)->setChecked(m_options.on(o.id));
}

void AutoStartDialog::close_command()
{
    for (const AutoStartOption& o : auto_start_options)
        m_options[o.id] = check_box(o.id)->isChecked() ? 1 : 0;
    save_auto_start_settings(m_store, m_options);
    accept();
}

void AutoStartDialog::keyPressEvent(QKeyEvent* e)
{
    // "Close" is both the default and the cancel button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        close_command();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AutoStartDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    shell::centre_window(this);   // no place of its own is kept
}

}   // namespace services
