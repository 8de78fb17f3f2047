/*
 * Builds the Check For Updates window around one UpdateCheck, which a SilentUpdateCheck also
 * drives. The button starts the check, and each changed signal from the check repaints the status,
 * the log, the verdict labels and the download button through show_view. The silent check can run
 * while the window stays hidden, and its ended signal unloads the window if it is loaded. Loading
 * resets the check unless the silent check is running; unloading and end both stop the silent
 * timer and abandon any request. The automatic check box is read from the settings and written to
 * them under auto_check_key.
 */
#include "services/network/update_check_window.h"

#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/window_look.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace services {

namespace {

// Each label starts hidden but keeps its size while hidden. The two verdict labels share one grid
// cell, so switching between them or hiding both does not resize the fixed-size window.
QLabel* verdict_label(const QString& text, QColor colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // Coloured through the palette: a style sheet would keep the label's font when
    // the window's factor changes it.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    // Black text whatever the theme, because the backgrounds set here are always light colours.
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setMargin(4);
    QSizePolicy keep = label->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    label->setSizePolicy(keep);
    label->hide();
    return label;
}

}   // namespace

// Member order matters: m_config is set before m_check takes its copy. The silent check's opener
// calls through the public open_url, so a test that replaces open_url after construction still
// gets the address.
UpdateCheckWindow::UpdateCheckWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                     QWidget* parent, NetConfig config,
                                     std::chrono::milliseconds tick)
    : ToolWindowOf(
        ctx, windows, form_number, parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      open_url([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_config(std::move(config)), m_check(m_config),
      m_silent(
          m_check, ctx.dialogs, [this](const QUrl& url) { open_url(url); }, tick)
{
    setWindowTitle(QStringLiteral("Check For Updates"));
    keep_no_place();

    m_go = new QPushButton(QStringLiteral("Go Online!"), this);
    m_new_release = verdict_label(QStringLiteral("There is a new release available for download!"),
                                  QColor(255, 192, 192), this);
    m_no_new_release = verdict_label(QStringLiteral("There are no new releases of the software"),
                                     QColor(192, 255, 192), this);
    m_download = new QPushButton(QStringLiteral("Visit Download Page"), this);
    m_download->setToolTip(QStringLiteral("The command will start your default browser..."));
    // The download button also keeps its place while hidden, for the same fixed-size layout as the
    // verdict labels.
    QSizePolicy keep = m_download->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_download->setSizePolicy(keep);
    m_download->hide();
    m_auto = new QCheckBox(QStringLiteral("Check for updates automatically"), this);
    m_auto->setToolTip(
        QStringLiteral("Automatic check for updates is performed on application start..."));
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 560 x 300 pixels at the desktop's font, and as much more as the font grows.
    shell::size_by_font(m_log, [](const QFontMetrics& fm) {
        return QSize(80 * fm.averageCharWidth(), 21 * fm.lineSpacing());
    });
    m_status = new QLabel(this);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    shell::keep_line_height(m_status);   // empty until "Go Online!"

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_go, 0, 0);
    grid->addWidget(m_new_release, 0, 1);
    // Both verdict labels are in cell (0, 1). show_view shows at most one of them, because the
    // verdict is either new_release or up_to_date.
    grid->addWidget(m_no_new_release, 0, 1);
    grid->addWidget(m_download, 1, 0);
    grid->addWidget(m_auto, 1, 1, Qt::AlignRight);
    grid->addWidget(m_log, 2, 0, 1, 2);
    grid->addWidget(m_status, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The window takes its layout's size hint and cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_log}, ThemeColor::frame_back, ThemeColor::frame_fore},
                     {{m_status}, ThemeColor::value_back, ThemeColor::value_fore},
                     {{m_auto}, ThemeColor::title_back, ThemeColor::title_fore}});
    set_scale_group(look::ScaleGroup::dialogs, look::ScaleMode::caption);

    connect(m_go, &QPushButton::clicked, this, &UpdateCheckWindow::go_online_click);
    connect(m_download, &QPushButton::clicked, this, &UpdateCheckWindow::download_page_click);
    // Written at once on each click, as 1 or 0; on_load reads the value back.
    connect(m_auto, &QCheckBox::clicked, this,
            [this](bool on) { m_ctx.settings.save_setting_long(auto_check_key, on ? 1 : 0); });
    connect(&m_check, &UpdateCheck::changed, this, &UpdateCheckWindow::show_view);
    // The silent check ends by closing the window, also when the user opened it meanwhile.
    // is_loaded keeps a window that is already gone from being unloaded twice.
    connect(&m_silent, &SilentUpdateCheck::ended, this, [this] {
        if (is_loaded()) unload();
    });
}

void UpdateCheckWindow::check_for_updates()
{
    // Only the tick count and the timer start here; the window stays hidden unless the user opens
    // it.
    m_silent.start();
}

void UpdateCheckWindow::end()
{
    // The timer is stopped before the check is abandoned, so no later tick can send the check
    // online again.
    m_silent.stop();
    m_check.abandon();
    unload();
}

void UpdateCheckWindow::go_online_click()
{
    m_check.go_online();
}

void UpdateCheckWindow::download_page_click()
{
    // Always the configured host's page, whatever the version page links to.
    open_url(download_page_url(m_config));
}

void UpdateCheckWindow::on_load()
{
    // Opened while the silent check runs, the window shows how far it got.
    if (!m_silent.running()) m_check.reset();
    show_view();
    // Checked only when the stored value is exactly 1. A missing setting reads as 0.
    m_auto->setChecked(m_ctx.settings.get_setting_long(auto_check_key, 0) == 1);
}

void UpdateCheckWindow::on_unload()
{
    // Same order as in end: timer first, then the request, so a pending tick cannot restart the
    // check.
    m_silent.stop();
    m_check.abandon();
}

void UpdateCheckWindow::show_view()
{
    const UpdateCheck::View& v = m_check.view();
    m_status->setText(v.status);
    QString log = v.log;
    // The log is built with CR LF breaks; they become LF for the editor.
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Set only when the text differs, so the many changed signals while bytes arrive leave the
    // editor and its scrolling alone.
    if (m_log->toPlainText() != log) m_log->setPlainText(log);
    m_new_release->setVisible(v.verdict == Verdict::new_release);
    // The download button is shown exactly when the new-release label is.
    m_download->setVisible(v.verdict == Verdict::new_release);
    m_no_new_release->setVisible(v.verdict == Verdict::up_to_date);
    // Disabled while an attempt runs, which includes one started by the silent check.
    m_go->setEnabled(!v.going_online);
}

QString UpdateCheckWindow::log_text() const
{
    return m_log->toPlainText();
}

QString UpdateCheckWindow::status_text() const
{
    return m_status->text();
}

bool UpdateCheckWindow::new_release_shown() const
{
    return !m_new_release->isHidden();
}

bool UpdateCheckWindow::no_new_release_shown() const
{
    return !m_no_new_release->isHidden();
}

bool UpdateCheckWindow::download_shown() const
{
    return !m_download->isHidden();
}

bool UpdateCheckWindow::go_online_enabled() const
{
    return m_go->isEnabled();
}

}   // namespace services
