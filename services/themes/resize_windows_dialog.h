#pragma once

#include "shell/windows/window_look.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace shell {
struct AppContext;
}   // namespace shell

namespace services {

// "Resize Windows": the scale factors of the main window, the memory-editor group
// and the message boxes, and the dialog's own ("Me"), each 100-200 % in 5 % steps.
// "Apply" stores the three and lays the main window and the open windows of the
// memory-editor group out anew; the dialog's own factor applies when its slider is
// released. "OK" is "Apply" and the dialog's own factor, and the only way out.
class ResizeWindowsDialog : public QDialog {
    Q_OBJECT
public:
    struct Targets {
        std::function<void()> rescale_main;
        std::function<void()> rescale_windows;   // the open ones of the group
    };

    ResizeWindowsDialog(shell::AppContext& ctx, Targets targets, QWidget* parent);

    // Sliders 0-2: main window, memory-editor group, message boxes; 3: the dialog.
    QSlider* slider(std::size_t index) const { return m_sliders.at(index); }
    QLabel* value_label(std::size_t index) const { return m_values.at(index); }
    QPushButton* apply_button() const { return m_apply; }
    QPushButton* ok_button() const { return m_ok; }
    const shell::WindowLook& look() const { return m_look; }

    void apply();
    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void slider_moved(std::size_t index, int value);
    void show_scale_values();
    void apply_scale_x();

    shell::AppContext& m_ctx;
    Targets m_targets;
    shell::WindowLook m_look;
    std::array<QSlider*, 4> m_sliders{};
    std::array<QLabel*, 4> m_values{};
    std::array<QLabel*, 4> m_captions{};
    QPushButton* m_apply = nullptr;
    QPushButton* m_ok = nullptr;
};

}   // namespace services
