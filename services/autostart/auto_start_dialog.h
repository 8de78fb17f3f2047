#pragma once

#include "services/autostart/auto_start.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {
struct AppContext;
}   // namespace shell

namespace services {

// "Auto Start Options": the thirteen options as check boxes. "Close" (also Enter and
// Escape) takes and saves them; the close box saves nothing.
class AutoStartDialog : public QDialog {
    Q_OBJECT
public:
    AutoStartDialog(const shell::AppContext& ctx, AutoStartOptions& options, QWidget* parent);

    QCheckBox* check_box(AutoStart option) const
    {
        return m_boxes[static_cast<std::size_t>(option)];
    }
    QPushButton* close_button() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void close_command();

    const platform::SettingsStore& m_store;
    AutoStartOptions& m_options;
    std::array<QCheckBox*, auto_start_count> m_boxes{};
    QPushButton* m_close = nullptr;
};

}   // namespace services
