#pragma once

#include "services/developer/developer_panel_model.h"

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace shell {
struct AppContext;
}   // namespace shell

namespace services {

// The hidden developer panel: six switches, the keyword lists' load logs and the
// saving of a shown log. Nothing of it is saved in the settings.
class DeveloperPanelWindow : public QWidget {
    Q_OBJECT
public:
    // `hide_button` hides the main window's button that opens the panel.
    DeveloperPanelWindow(shell::AppContext& ctx, std::function<void()> hide_button);

    // Shows the panel with its boxes following the switches.
    void load();

    QCheckBox* check_box(std::string_view control) const;
    QLabel* command(const QString& name) const;
    QPlainTextEdit* log_view() const { return m_view; }
    const std::string& shown_log() const { return m_shown_log_name; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void sync_boxes();
    void show_log(KeywordLog log);
    void save_log();

    shell::AppContext& m_ctx;
    std::function<void()> m_hide_button;
    std::array<QCheckBox*, 6> m_boxes{};
    std::map<QString, QLabel*> m_commands;
    QPlainTextEdit* m_view = nullptr;
    std::string m_shown_log_name;
};

}   // namespace services
