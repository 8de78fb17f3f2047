/*
 * The "Bug Report Interface" tool window: name and e-mail fields, an editor for the user's report,
 * a read-only view of the system report, and Send, Info and Close buttons over a status line. Each
 * load clears the editors, rebuilds the system report and creates a new BugReport with the
 * window's network configuration and, when set, its SSL configuration; the report's changed signal
 * drives show_state, which copies its status and disables Send while a send is under way.
 * Unloading cancels any send and closes the info dialog, which is created on first use and closes
 * on any click.
 */
#include "services/network/bug_report_window.h"

#include "services/network/bug_report_system.h"
#include "shell/app_context.h"
#include "shell/box_text.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace services {

BugReportWindow::BugReportWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                 QWidget* parent, NetConfig config)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_config(std::move(config))
{
    setWindowTitle(QStringLiteral("Bug Report Interface"));
    keep_no_place();

    m_name = new QLineEdit(this);
    m_email = new QLineEdit(this);
    m_user_report = new QPlainTextEdit(this);
    // The scroll bar always shows, so the editor does not shift width when text grows past its
    // height.
    m_user_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_user_report->setMinimumSize(600, 180);
    m_system_report = new QPlainTextEdit(this);
    m_system_report->setReadOnly(true);
    // No wrapping keeps each report line as built; long lines scroll sideways.
    m_system_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_system_report->setMinimumSize(600, 180);
    m_send = new QPushButton(QStringLiteral("Send Report!"), this);
    auto* info = new QPushButton(QStringLiteral("Info"), this);
    auto* close_button = new QPushButton(QStringLiteral("Close"), this);
    m_status = new QLabel(this);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* name_label = new QLabel(QStringLiteral("User name:"), this);
    auto* email_label = new QLabel(QStringLiteral("E-mail address:"), this);
    auto* user_label = new QLabel(QStringLiteral("User report editor:"), this);
    auto* system_label = new QLabel(QStringLiteral("System report viewer:"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(name_label, 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 3);
    layout->addWidget(email_label, 1, 0);
    layout->addWidget(m_email, 1, 1, 1, 3);
    layout->addWidget(user_label, 2, 0, 1, 4);
    layout->addWidget(m_user_report, 3, 0, 1, 4);
    layout->addWidget(system_label, 4, 0, 1, 4);
    layout->addWidget(m_system_report, 5, 0, 1, 4);
    layout->addWidget(m_send, 6, 1);
    layout->addWidget(info, 6, 2);
    layout->addWidget(close_button, 6, 3);
    layout->addWidget(m_status, 7, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    // SetFixedSize fixes the window at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    using look::ThemeColor;
    // Each row pairs widgets with a background and a foreground theme color; the window itself
    // gets no foreground.
    set_theme_table(
        {{{this}, ThemeColor::back, std::nullopt},
         {{name_label, email_label}, ThemeColor::marker_back, ThemeColor::marker_fore},
         {{user_label, system_label}, ThemeColor::control_back, ThemeColor::control_fore},
         {{m_status, m_user_report}, ThemeColor::value_back, ThemeColor::value_fore},
         {{m_name, m_email}, ThemeColor::title_back, ThemeColor::title_fore},
         {{m_system_report}, ThemeColor::frame_back, ThemeColor::frame_fore}});

    connect(m_send, &QPushButton::clicked, this, &BugReportWindow::send_click);
    connect(info, &QPushButton::clicked, this, &BugReportWindow::info_click);
    // Close is the window's cancel button: Escape presses it.
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks the Close button, so it takes the same path as a mouse click on it.
    connect(escape, &QShortcut::activated, close_button, &QPushButton::click);
}

void BugReportWindow::on_load()
{
    m_name->clear();
    m_email->clear();
    m_user_report->clear();
    // The report's bytes are taken one byte per character.
    const QString system = QString::fromLatin1(build_system_report(m_ctx.settings));
    // The viewer shows LF lines, while the BugReport keeps the CR LF text it sends.
    m_system_report->setPlainText(
        QString(system).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A new send for every opening: one report may go each time.
    m_report = std::make_unique<BugReport>(m_config, system);
    if (m_ssl) m_report->set_ssl_configuration(*m_ssl);
    // The clipboard is cleared before the text is set; with no clipboard nothing is copied.
    m_report->set_clipboard([](const QString& text) {
        if (QClipboard* clip = QGuiApplication::clipboard()) {
            clip->clear();
            clip->setText(text);
        }
    });
    connect(m_report.get(), &BugReport::changed, this, &BugReportWindow::show_state);
    connect(m_report.get(), &BugReport::sent, this, [this] {
        m_ctx.notice(QStringLiteral("Bug report sent successfully."),
                     platform::MsgStyle::information, this);
    });
    // Status and button show the new report's state at once, not at its first change.
    show_state();
}

void BugReportWindow::on_unload()
{
    // A send still on its way stops here and reports nothing.
    if (m_report) m_report->cancel();
    // The info dialog is only closed, not deleted, and is shown again on the next Info click.
    if (m_info) m_info->close();
}

void BugReportWindow::send_click()
{
    // Before the first load there is no report, and a click does nothing.
    if (!m_report) return;
    m_report->send(m_name->text(), m_email->text(), m_user_report->toPlainText());
}

void BugReportWindow::info_click()
{
    // Created once, as the window's child, and kept for later openings.
    if (!m_info) m_info = new BugReportInfoDialog(m_config.site_name, this);
    // Dressed at every opening, in the theme of the moment.
    shell::dress_dialog(*m_info, m_ctx,
                        {{{m_info}, look::ThemeColor::frame_back, look::ThemeColor::frame_fore}});
    m_info->show();
    m_info->raise();
}

void BugReportWindow::show_state()
{
    m_status->setText(m_report ? m_report->status() : QString());
    // Send stays enabled while no report exists and is disabled only while one is sending.
    m_send->setEnabled(!m_report || !m_report->sending());
}

// These read back what the widgets display: the system report here has LF line breaks, not CR LF.
QString BugReportWindow::system_report_text() const
{
    return m_system_report->toPlainText();
}

QString BugReportWindow::status_text() const
{
    return m_status->text();
}

bool BugReportWindow::send_enabled() const
{
    return m_send->isEnabled();
}

BugReportInfoDialog::BugReportInfoDialog(const QString& site_name, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Bug Report Interface Info"));
    // Application modality blocks input to every other window while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    auto* text = new QLabel(explanation(site_name), this);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label lets mouse presses through, so a click on the text reaches mousePressEvent and
    // closes the dialog.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString BugReportInfoDialog::explanation(const QString& site_name)
{
    // %1, the site name, appears twice; %2 is the application title.
    return QStringLiteral(
               "\n"
               "This interface sends reports about possible software bugs to %1.\n"
               "Besides the part you write, each report carries a supplement generated by the\n"
               "software: all of its settings (the stored setting values) and copies of the last\n"
               "used files of the simulator, the BASIC compiler and the assembler. You cannot\n"
               "edit the supplement; it serves to reproduce the problem on another computer.\n"
               "Please describe the problem as fully as you can: your written report is the\n"
               "developer's only source of information.\n"
               "After sending, the report is copied to the clipboard, and a confirmation of\n"
               "receipt will arrive by e-mail from the server of %1.\n"
               "Thank you for reporting the problems you meet while using %2.")
        .arg(site_name, shell::app_title);
}

void BugReportInfoDialog::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere closes it.
    event->accept();
    close();
}

}   // namespace services
