#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <array>
#include <optional>

class QWidget;
class QWheelEvent;

namespace platform { class SettingsStore; }

namespace shell {

// What every window of the program offers the shared helpers.
class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    virtual void settheme() {}
    virtual void apply_main_font() {}
    // The mouse wheel over the window while it is hooked: keys as the button and
    // modifier bits (1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle), rotation positive
    // away from the user, x and y the pointer's screen position.
    virtual void mouse_wheel(int keys, int rotation, int x, int y)
    {
        (void)keys, (void)rotation, (void)x, (void)y;
    }
    virtual bool always_on_top_ticked() const { return false; }
};

// Keeps a window above all others, or takes it out of that band, without moving it.
void set_topmost(QWidget* w);
void clear_topmost(QWidget* w);

// Puts the window's outer frame where `frame_place` says for the frame's outer
// size, again once a window manager has framed the window.
void place_frame(QWidget* w, const std::function<QPoint(QSize)>& frame_place);

// Restores a window's place from its settings when `save_positions` is on, else
// centres it on the screen; saves the normal-state place.
void restore_window_place(QWidget* w, const platform::SettingsStore& store, int form_number,
                          bool save_positions);
void save_window_place(const QWidget* w, const platform::SettingsStore& store, int form_number);

// The open tool windows by form number; window_open follows it.
class WindowRegistry {
public:
    explicit WindowRegistry(std::array<bool, 101>& window_open) : m_open(window_open) {}

    void opened(int form_number, QWidget* w);
    void closed(int form_number);
    QWidget* window(int form_number) const;

    void unload_all_windows();
    void follow_main_window_state(const QWidget* main);
    void settheme_all(QWidget* main);
    void setfont_all(QWidget* main);
    // clear_topmost, then restores the other windows whose "Always On Top" box is ticked.
    void clear_topmost_and_restore(QWidget* w);

private:
    std::array<bool, 101>& m_open;
    std::array<QPointer<QWidget>, 101> m_windows{};
};

// Forwards the mouse wheel over the hooked window (and its panes) to its
// mouse_wheel, then lets the event go on unchanged. One window at a time.
class WheelHook : public QObject {
    Q_OBJECT
public:
    explicit WheelHook(const platform::SettingsStore& store);
    ~WheelHook() override;

    void wheel_hook(QWidget* window);
    void wheel_unhook();
    // A window's deactivation: unhooks only while that window is the hooked one, since
    // the next window's activation may already have hooked it.
    void wheel_unhook(const QWidget* window);
    bool hooked() const { return m_window != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const platform::SettingsStore& m_store;
    // One turn of the wheel as the window got it. Qt delivers a turn first as a
    // spontaneous event; the copies it hands on to the parents, and the one a scroll
    // area passes to its scroll bar, are not spontaneous and carry the same turn.
    // So a sent (not spontaneous) event equal to the last turn counts as a copy: code
    // that sends several turns gives each its own time stamp.
    struct Turn {
        quint64 time = 0;
        QPointF global;
        QPoint angle, pixel;
        bool operator==(const Turn&) const = default;
    };

    QPointer<QWidget> m_window;
    std::optional<Turn> m_last;
};

}  // namespace shell
