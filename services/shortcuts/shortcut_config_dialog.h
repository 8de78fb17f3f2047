#pragma once

#include "services/shortcuts/shortcut_config.h"
#include "services/shortcuts/shortcut_panel_widget.h"

#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QScrollBar;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace services {

// "Shortcuts Panel Configuration": the command list, a preview of the panel with all
// its slots, and the commands that fill it. Every change is saved at once.
class ShortcutConfigDialog : public QDialog {
    Q_OBJECT
public:
    // `update_main` lays the main window's panel out again ("Update Main Window").
    ShortcutConfigDialog(const platform::SettingsStore& store, std::function<void()> update_main,
                         QWidget* parent);
    ~ShortcutConfigDialog() override;

    ShortcutConfig& config() { return *m_config; }
    ShortcutPanelWidget* preview() const { return m_preview; }
    // The command labels by their names ("lab_line1shortcut", "lab_sel3", "lab_status").
    QLabel* label(const QString& name) const;
    QScrollBar* scroll_bar() const { return m_scroll; }

    void done(int result) override;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLabel* add_label(const char* name, const char* caption, QRect design, const QColor& back,
                      std::function<void()> click);
    // After every command: the status line, the preview, the list and the places.
    void refresh();
    // A wheel turn anywhere over the dialog moves the list by two entries.
    void wheel(const QWheelEvent* e);

    const platform::SettingsStore& m_store;
    std::function<void()> m_update_main;
    DesignScale m_scale;
    std::unique_ptr<ShortcutConfig> m_config;
    ShortcutPanelWidget* m_preview = nullptr;
    QScrollBar* m_scroll = nullptr;
    std::map<QString, QLabel*> m_labels;
    std::map<QWidget*, QRect> m_design;   // each control's place below the preview
};

}   // namespace services
