#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace shell {
struct AppContext;
class MainWindow;
class WindowRegistry;
}   // namespace shell

namespace services {

// Brings the Options items "Change Color Theme", "Change Main Font" and "Resize
// Windows" to the main window; each reaches every open window through the registry.
class ThemeJoin : public QObject {
    Q_OBJECT
public:
    ThemeJoin(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::MainWindow& main);

    void change_color_theme();
    void change_main_font();
    void resize_windows();
    // The repaint of the main window and every open tool window after a change.
    void settheme_all();

    // The font dialog, preset with the font in use; the family chosen, or none when
    // cancelled. Tests put a scripted choice in its place.
    std::function<std::optional<QString>(const QFont& preset)> choose_font;

private:
    shell::AppContext& m_ctx;
    shell::WindowRegistry& m_windows;
    shell::MainWindow& m_main;
};

// The font the windows show for a stored "Main Font": the family it stands for, in
// that family's upright style at the desktop's size; Change Main Font presets it.
QFont main_font_in_use(const QString& stored);

// Joins the three items; the main window owns what this makes.
ThemeJoin* install_theme_items(shell::AppContext& ctx, shell::WindowRegistry& windows,
                               shell::MainWindow& main);

}   // namespace services
