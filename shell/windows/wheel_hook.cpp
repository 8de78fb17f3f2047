/*
 * Filters every event of the application and turns a vertical wheel turn over the hooked window,
 * or any widget inside it, into one call to that window's mouse_wheel. Hooking replaces any window
 * hooked before, and only happens while "Mouse Wheel Enabled" is not 0. The filter returns false
 * for each wheel event, so Qt still scrolls as usual.
 */
#include "shell/windows/wheel_hook.h"

#include "platform/settings_store.h"
#include "shell/windows/window_registry.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace shell {

WheelHook::WheelHook(const platform::SettingsStore& store) : m_store(store)
{
    qApp->installEventFilter(this);
}

WheelHook::~WheelHook()
{
    // The application may already be gone when the hook is destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

void WheelHook::wheel_hook(QWidget* window)
{
    if (m_store.get_setting_long("Mouse Wheel Enabled", 1) == 0) return;
    // Clears the last turn so the new window's first turn is not taken for a copy.
    wheel_unhook();
    m_window = window;
}

void WheelHook::wheel_unhook()
{
    m_window = nullptr;
    m_last.reset();
}

void WheelHook::wheel_unhook(const QWidget* window)
{
    if (m_window == window) wheel_unhook();
}

bool WheelHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !m_window || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* target = static_cast<QWidget*>(watched);
    if (target != m_window && !m_window->isAncestorOf(target)) return false;
    // A sideways swipe turns no vertical wheel: the windows would take 0 for "up".
    if (wheel->angleDelta().y() == 0) return false;
    // Each turn counts once, however often Qt passes it on inside the window.
    const Turn turn{wheel->timestamp(), wheel->globalPosition(), wheel->angleDelta(),
                    wheel->pixelDelta()};
    // A spontaneous event always counts; a sent one equal to the last turn is skipped.
    if (!wheel->spontaneous() && m_last == turn) return false;
    m_last = turn;
    // A hooked widget that is no ProgramWindow gets nothing forwarded.
    auto* receiver = dynamic_cast<ProgramWindow*>(m_window.data());
    if (!receiver) return false;
    // Bits: left 1, right 2, Shift 4, Ctrl 8, middle 16; Shift with the left button down gives 5.
    int keys = 0;
    const Qt::MouseButtons b = wheel->buttons();
    if (b & Qt::LeftButton) keys |= 1;
    if (b & Qt::RightButton) keys |= 2;
    if (wheel->modifiers() & Qt::ShiftModifier) keys |= 4;
    if (wheel->modifiers() & Qt::ControlModifier) keys |= 8;
    if (b & Qt::MiddleButton) keys |= 16;
    const QPoint global = wheel->globalPosition().toPoint();
    // Only x is cut to its low 16 bits: an x of -10 arrives as 65526, while y passes unchanged.
    receiver->mouse_wheel(keys, wheel->angleDelta().y(), global.x() & 0xFFFF, global.y());
    return false;
}

}   // namespace shell
