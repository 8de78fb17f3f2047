#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "look/theme_table.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace shell {
struct AppContext;
}   // namespace shell

namespace services {

// "Change Color Theme": the 46 themes, two a row. A click on a theme, or on
// "Show Frames", stores and applies the choice at once in every open window;
// "Select" keeps it, "Cancel" (or Escape) stores and applies again the theme the
// dialog opened with.
class ThemeDialog : public QDialog {
    Q_OBJECT
public:
    // `settheme_all` repaints the main window and every open tool window.
    ThemeDialog(shell::AppContext& ctx, std::function<void()> settheme_all, QWidget* parent);

    QLabel* theme_label(std::size_t index) const { return m_labels.at(index); }
    QCheckBox* frames_box() const { return m_frames; }
    QPushButton* select_button() const { return m_select; }
    QPushButton* cancel_button() const { return m_cancel; }

    void reject() override;   // Escape and the window's close: Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void settheme();
    void show_theme_list();
    void theme_clicked(std::size_t index);
    void frames_clicked(bool on);
    // Select and Cancel: the theme of the moment stored, loaded and applied.
    void finish();
    void reload();

    shell::AppContext& m_ctx;
    std::function<void()> m_settheme_all;
    std::string m_saved_theme_name;
    bool m_saved_theme_border = true;
    std::array<QLabel*, look::theme_count> m_labels{};
    QCheckBox* m_frames = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
};

}   // namespace services
