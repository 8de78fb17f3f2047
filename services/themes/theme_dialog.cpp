/*
 * Runs the modal colour-theme picker: one framed label per entry of look::themes, two a row, and a
 * "Show Frames" box. A click on a label, or on the box, stores the choice in the settings, reloads
 * m_ctx.theme from them, repaints this dialog and its list, and calls the settheme_all callback.
 * The name and border read at construction are what reject writes back before finish stores,
 * reloads and applies them.
 */
#include "services/themes/theme_dialog.h"

#include "platform/settings_store.h"
#include "look/theme_state.h"
#include "shell/app_context.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_look.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

namespace services {

ThemeDialog::ThemeDialog(shell::AppContext& ctx, std::function<void()> settheme_all,
                         QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_settheme_all(std::move(settheme_all))
{
    setWindowTitle(QStringLiteral("Change Color Theme"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    shell::apply_main_font(this, m_ctx.settings);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    const QFontMetrics fm(font());
    int widest = 0;
    for (const look::Theme& t : look::themes)
        widest =
            std::max(widest, fm.horizontalAdvance(QString::fromUtf8(t.name.data(), t.name.size())));
    for (std::size_t i = 0; i < look::themes.size(); ++i) {
        auto* l = new QLabel(
            QString::fromUtf8(look::themes[i].name.data(), look::themes[i].name.size()), this);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        // Every label gets the same minimum size, fitted to the widest name: a widest name of 80
        // px with an average character width of 7 gives 80 + 14 + 4 = 98 px.
        l->setMinimumSize(widest + 2 * fm.averageCharWidth() + 4, fm.height() + 4);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        // Index i goes to row i / 2, column i % 2, so theme 5 sits in row 2, column 1.
        grid->addWidget(l, static_cast<int>(i / 2), static_cast<int>(i % 2));
        m_labels[i] = l;
    }
    m_frames = new QCheckBox(QStringLiteral("Show Frames"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_select = new QPushButton(QStringLiteral("Select"), this);
    m_select->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_frames);
    bottom->addStretch();
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_select);
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addSpacing(fm.height() / 2);
    layout->addLayout(bottom);

    // clicked, unlike toggled, is not emitted by the setChecked in show_theme_list, so repainting
    // the list does not store the border again.
    connect(m_frames, &QCheckBox::clicked, this, &ThemeDialog::frames_clicked);
    connect(m_select, &QPushButton::clicked, this, &ThemeDialog::finish);
    connect(m_cancel, &QPushButton::clicked, this, &ThemeDialog::reject);

    settheme();
    // The theme in force when the dialog opens is kept for reject to restore.
    m_saved_theme_name = m_ctx.theme.theme_name;
    m_saved_theme_border = m_ctx.theme.theme_border;
    show_theme_list();
}

void ThemeDialog::settheme()
{
    shell::paint_theme(
        {{{this}, look::ThemeColor::back, std::nullopt},
         {{m_frames}, look::ThemeColor::control_back, look::ThemeColor::control_fore}},
        m_ctx.theme);
}

void ThemeDialog::show_theme_list()
{
    shell::ThemeRows rows{{{}, look::ThemeColor::value_back, look::ThemeColor::value_fore},
                          {{}, look::ThemeColor::option_back, look::ThemeColor::option_fore}};
    for (std::size_t i = 0; i < look::themes.size(); ++i)
        rows[look::themes[i].name == m_ctx.theme.theme_name ? 1 : 0].controls.push_back(
            m_labels[i]);
    shell::paint_theme(rows, m_ctx.theme);
    m_frames->setChecked(m_ctx.theme.theme_border);
}

void ThemeDialog::reload()
{
    m_ctx.theme = look::load_color_theme(m_ctx.settings);
}

void ThemeDialog::theme_clicked(std::size_t index)
{
    // Stored first and then loaded back, so m_ctx.theme holds exactly what the settings hold.
    look::save_theme_name(m_ctx.settings, std::string(look::themes[index].name));
    reload();
    settheme();
    show_theme_list();
    m_settheme_all();
}

void ThemeDialog::frames_clicked(bool on)
{
    look::save_theme_border(m_ctx.settings, on);
    reload();
    settheme();
    show_theme_list();
    m_settheme_all();
}

void ThemeDialog::finish()
{
    hide();
    // Storing the current name and border again is what lets finish serve Cancel too: after reject
    // has put the opening values back in m_ctx.theme, these lines write them to the settings
    // before the reload.
    look::save_theme_name(m_ctx.settings, m_ctx.theme.theme_name);
    look::save_theme_border(m_ctx.settings, m_ctx.theme.theme_border);
    reload();
    m_settheme_all();
    accept();
}

void ThemeDialog::reject()
{
    m_ctx.theme.theme_name = m_saved_theme_name;
    m_ctx.theme.theme_border = m_saved_theme_border;
    finish();
}

bool ThemeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        for (std::size_t i = 0; i < m_labels.size(); ++i)
            if (watched == m_labels[i] && m_labels[i]->rect().contains(me->position().toPoint())
                && me->button() == Qt::LeftButton) {
                theme_clicked(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void ThemeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shell::centre_window(this);   // on the screen, not on the main window
}

}   // namespace services
