#pragma once

#include "services/network/update_check.h"
#include "shell/windows/tool_window.h"

#include <QUrl>
#include <chrono>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace services {

// "Check For Updates": "Go Online!" asks the update host for its version page and
// shows the bytes as they come, the version log and whether a new release is out.
// Kept hidden, the same window runs the silent check at start-up.
class UpdateCheckWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::update_check;
    static constexpr char auto_check_key[] = "Check For Updates Automatically";

    UpdateCheckWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent,
                      NetConfig config = built_net_config(),
                      std::chrono::milliseconds tick = SilentUpdateCheck::default_tick);

    // The silent check: the window stays hidden and asks only when another
    // version was found; it closes itself at the end, also when it was opened.
    void check_for_updates();
    // The program's end: the silent check and any request stop and the window goes.
    void end();

    void go_online_click();
    void download_page_click();

    // The desktop's browser; tests look at the address instead.
    std::function<void(const QUrl&)> open_url;

    UpdateCheck& check() { return m_check; }
    bool silent_running() const { return m_silent.running(); }
    QString log_text() const;
    QString status_text() const;
    bool new_release_shown() const;
    bool no_new_release_shown() const;
    bool download_shown() const;
    bool go_online_enabled() const;
    QCheckBox* auto_check_box() const { return m_auto; }

protected:
    void on_load() override;
    void on_unload() override;

private:
    void show_view();

    NetConfig m_config;
    UpdateCheck m_check;
    SilentUpdateCheck m_silent;
    QPushButton* m_go = nullptr;
    QLabel* m_new_release = nullptr;
    QLabel* m_no_new_release = nullptr;
    QPushButton* m_download = nullptr;
    QCheckBox* m_auto = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLabel* m_status = nullptr;
};

}   // namespace services
