#pragma once

#include "shell/form.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_look.h"
#include "shell/windows/window_registry.h"

#include <QCloseEvent>
#include <QWidget>
#include <functional>

class QCheckBox;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

struct AppContext;
class WheelHook;

// The life of every tool window. A tool window is made once and hidden on close,
// never destroyed while a run, a redraw or a prompt may have its code on the stack.
//
// open_window loads a closed window: the main font and the theme, lay_out, the kept
// size and the place, window_open, show, on_load, then the "Always On Top" box from
// "On Top <n>" while "Save Always On Top" is on. A close asks query_close and then
// unloads: window_open cleared, on_unload, the place and size saved, hidden. The
// program's end asks query_close of every open window too.
//
// A window derives from ToolWindowOf<QWidget> or ToolWindowOf<QMainWindow>.
class ToolWindow : public ProgramWindow {
public:
    ToolWindow(AppContext& ctx, WindowRegistry& windows, Form form, QWidget& self);
    ~ToolWindow() override;
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    // Shows the window, loading it when it is closed; brings it to the front.
    virtual void open_window();
    // Loads the window, again when it is open: its contents, size and place.
    void load();
    bool is_loaded() const;
    Form form() const { return m_form; }
    // Whether the window may close now; false keeps it, and its work, open.
    virtual bool query_close() { return true; }
    // Closes a loaded window without asking.
    void unload();

    // Paints the window from the current theme by its colour table.
    void settheme() override;
    void apply_main_font() override;
    // Scales a window of a scale group anew and lays its content out again.
    void apply_scale() override;
    const WindowLook& look() const { return m_look; }
    bool always_on_top_ticked() const override;
    // The wheel follows the window while it is active.
    void hook_wheel(WheelHook* wheel) { m_wheel = wheel; }
    bool wheel_hooked() const { return m_wheel != nullptr; }

    // Runs after the window is loaded or unloaded: the run control learns which
    // windows the step must serve.
    std::function<void()> open_state_changed;

protected:
    // Sizes the window's contents before it is placed.
    virtual void lay_out() {}
    // The window's own work once it is open and shown, and when it closes.
    virtual void on_load() {}
    virtual void on_unload() {}

    // The window's "Always On Top" box: a click moves the window in or out of the
    // topmost band and stores the choice as "On Top <n>".
    void join_on_top(QCheckBox* box);
    void keep_size(KeptSize size) { m_size = size; }
    // A window whose place and size, and whose "Always On Top" box (with its default),
    // come back at every load, whatever "Save Positions" and "Save Always On Top" say.
    void restore_always(bool on_top_default)
    {
        m_restore_always = true;
        m_on_top_default = on_top_default;
    }
    // The window's colour table (control -> theme colours), painted at every load
    // and theme change; a window that paints nothing gives none.
    void set_theme_table(ThemeRows rows) { m_look.set_theme(std::move(rows)); }
    // A window of a scale group is scaled by its group's factor at every load.
    void set_scale_group(look::ScaleGroup group, look::ScaleMode mode)
    {
        m_look.set_scale(group, mode);
        m_scaled = true;
    }
    // The window opens centred on the screen every time and stores no place.
    void keep_no_place() { m_no_place = true; }

    void close_event(QCloseEvent* event);
    void change_event(QEvent* event);

    AppContext& m_ctx;
    WindowRegistry& m_windows;

private:
    void set_on_top(bool on);

    QWidget& m_self;
    const Form m_form;
    QCheckBox* m_on_top = nullptr;
    KeptSize m_size = KeptSize::none;
    bool m_restore_always = false;
    bool m_on_top_default = false;
    bool m_no_place = false;
    WheelHook* m_wheel = nullptr;
    WindowLook m_look;
    bool m_scaled = false;
};

// A tool window on a QWidget or a QMainWindow.
template <class Base>
class ToolWindowOf : public Base, public ToolWindow {
public:
    ToolWindowOf(AppContext& ctx, WindowRegistry& windows, Form form, QWidget* parent,
                 Qt::WindowFlags flags = Qt::Window)
        : Base(parent, flags), ToolWindow(ctx, windows, form, *this)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override { close_event(event); }
    void changeEvent(QEvent* event) override
    {
        change_event(event);
        Base::changeEvent(event);
    }
};

}   // namespace shell
