#pragma once

#include "shell/form.h"

#include <QPointer>
#include <array>
#include <cstdint>

class QWidget;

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
    // Lays the window out anew for its scale group's factor, as its load does.
    virtual void apply_scale() {}
};

// The open tool windows by form number; window_open follows it.
class WindowRegistry {
public:
    explicit WindowRegistry(WindowOpen& window_open) : m_open(window_open) {}

    void opened(Form form, QWidget* w);
    void closed(Form form);
    QWidget* window(Form form) const;

    // Asks every open tool window whether it may close, in the order they close;
    // false at the first refusal (an editor whose question was answered Cancel).
    bool query_close_all();
    // While query_close_all asks, the number of that round of questions (each round
    // its own); 0 between rounds. A window that agreed in a round need not ask again in it.
    std::uint64_t close_round() const { return m_asking ? m_round : 0; }
    // Closes every open tool window, as quitting does, once each has agreed: a
    // refusal closes none, so a quit it cancels leaves everything as it was.
    bool unload_all_windows();
    // Closes them without asking again, once query_close_all has agreed.
    bool unload_all_agreed();
    void follow_main_window_state(const QWidget* main);
    void settheme_all(QWidget* main);
    void setfont_all(QWidget* main);
    // The open windows of the memory-editor scale group, in their order.
    void rescale_windows();
    // clear_topmost, then restores the other windows whose "Always On Top" box is ticked.
    void clear_topmost_and_restore(QWidget* w);

private:
    WindowOpen& m_open;
    std::array<QPointer<QWidget>, 101> m_windows{};
    std::uint64_t m_round = 0;
    bool m_asking = false;
};

}   // namespace shell
