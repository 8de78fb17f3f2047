#pragma once

#include "services/network/bug_report.h"
#include "shell/windows/tool_window.h"

#include <QDialog>
#include <QSslConfiguration>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace services {

// "Bug Report Interface": the user's name, e-mail address and report, and the
// system report they see before it is sent with them.
class BugReportWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::bug_report;

    BugReportWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent,
                    NetConfig config = built_net_config());

    // Whom the sends trust instead of the system's authorities (the tests' own CA).
    void set_ssl_configuration(const QSslConfiguration& ssl) { m_ssl = ssl; }

    void send_click();
    void info_click();

    QLineEdit* name_box() const { return m_name; }
    QLineEdit* email_box() const { return m_email; }
    QPlainTextEdit* user_report_box() const { return m_user_report; }
    QString system_report_text() const;
    QString status_text() const;
    bool send_enabled() const;
    // The send of this opening, none while the window is closed.
    const BugReport* report() const { return m_report.get(); }
    QDialog* info_window() const { return m_info; }

protected:
    void on_load() override;
    void on_unload() override;

private:
    void show_state();

    NetConfig m_config;
    std::optional<QSslConfiguration> m_ssl;
    std::unique_ptr<BugReport> m_report;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_user_report = nullptr;
    QPlainTextEdit* m_system_report = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_status = nullptr;
    QDialog* m_info = nullptr;
};

// "Bug Report Interface Info": what the interface sends and why; a click closes it.
class BugReportInfoDialog : public QDialog {
    Q_OBJECT
public:
    BugReportInfoDialog(const QString& site_name, QWidget* parent);
    static QString explanation(const QString& site_name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}   // namespace services
