/*
 * Helpers shared by the windows. They set and clear the topmost flag, and place a window's frame,
 * retrying once a window manager has framed it. They also save and restore places in twips through
 * the settings store. A registry of open tool windows by form number keeps the shared window_open
 * array in step, and its broadcast calls skip windows that are not ProgramWindows. An
 * application-wide event filter forwards wheel turns to one hooked window.
 */
#include "shell/window_helpers_widget.h"

#include "platform/settings_store.h"
#include "shell/popup_layout.h"
#include "shell/window_positions.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace shell {

void set_topmost(QWidget* w)
{
    // An early return when the flag is already set, so a repeated call does not hide and reshow
    // the window.
    if (!w || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);   // hides a shown window
    // The window is reshown only when it was visible before.
    if (visible) w->show();
}

void clear_topmost(QWidget* w)
{
    if (!w || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) w->show();
}

void place_frame(QWidget* w, const std::function<QPoint(QSize)>& frame_place)
{
    // A later place replaces one still waiting for the frame.
    const QString waiting = QStringLiteral("place waiting for the frame");
    // Pending retry timers are found by their object name among the direct children.
    for (QTimer* t : w->findChildren<QTimer*>(waiting, Qt::FindDirectChildrenOnly)) {
        t->stop();
        t->deleteLater();
    }
    w->move(frame_place(w->frameGeometry().size()));
    if (w->frameGeometry() != w->geometry()) return;   // framed already: the frame is placed
    // A window manager frames a window only once it is shown; until then a place
    // given for the frame lands on the client. Once the frame is known the place is
    // set again, as the client's place.
    auto* timer = new QTimer(w);
    timer->setObjectName(waiting);
    timer->setInterval(25);
    // Polls every 25 ms for up to 40 ticks, about one second. It stops as soon as nonzero frame
    // margins have let it place the window once.
    QObject::connect(timer, &QTimer::timeout, w, [w, timer, frame_place, checks = 0]() mutable {
        const QPoint margins = w->geometry().topLeft() - w->frameGeometry().topLeft();
        if (!margins.isNull())
            w->setGeometry(QRect(frame_place(w->frameGeometry().size()) + margins, w->size()));
        if (!margins.isNull() || ++checks >= 40) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void restore_window_place(QWidget* w, const platform::SettingsStore& store, int form_number,
                          bool save_positions)
{
    const QPoint now = w->pos();
    const TwipPoint p =
        stored_place(store, form_number, {now.x() * twips_per_pixel, now.y() * twips_per_pixel});
    const QRect screen = w->screen() ? w->screen()->geometry() : QRect();
    place_frame(w, [=](QSize outer) {
        if (save_positions) return QPoint(p.left / twips_per_pixel, p.top / twips_per_pixel);
        // A 1920 by 1080 screen at the origin and an 800 by 600 frame give (560, 240).
        return screen.topLeft()
               + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
    });
}

void save_window_place(const QWidget* w, const platform::SettingsStore& store, int form_number)
{
    // The normal-state place, also while minimised or maximised.
    const QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    const QRect frame = w->frameGeometry();
    // While maximised or minimised, the frame's present offset from the client is taken off the
    // normal geometry; a normal x of 100 with an 8-pixel border gives a left of 92.
    const int left = w->isMaximized() || w->isMinimized() ? r.x() - (w->geometry().x() - frame.x())
                                                          : frame.x();
    const int top = w->isMaximized() || w->isMinimized() ? r.y() - (w->geometry().y() - frame.y())
                                                         : frame.y();
    save_place(store, form_number, {left * twips_per_pixel, top * twips_per_pixel});
}

void WindowRegistry::opened(int form_number, QWidget* w)
{
    // at() throws std::out_of_range for any number outside 0 to 100.
    m_windows.at(form_number) = w;
    m_open.at(form_number) = true;
}

void WindowRegistry::closed(int form_number)
{
    m_windows.at(form_number) = nullptr;
    m_open.at(form_number) = false;
}

QWidget* WindowRegistry::window(int form_number) const
{
    // QPointer becomes null once the widget is destroyed, so a window deleted without closed()
    // gives null.
    return m_open.at(form_number) ? m_windows.at(form_number).data() : nullptr;
}

void WindowRegistry::unload_all_windows()
{
    for (int n : tool_windows)
        if (QWidget* w = window(n)) w->close();
}

void WindowRegistry::follow_main_window_state(const QWidget* main)
{
    // A maximised main window leaves the tool windows as they are. A minimised one minimises them,
    // and any other state restores the minimised or maximised ones.
    if (main->isMaximized()) return;
    for (int n : tool_windows)
        if (QWidget* w = window(n)) {
            if (main->isMinimized()) w->showMinimized();
            else if (w->isMinimized() || w->isMaximized()) w->showNormal();
        }
}

void WindowRegistry::settheme_all(QWidget* main)
{
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->settheme();
    for (int n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->settheme();
}

void WindowRegistry::setfont_all(QWidget* main)
{
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->apply_main_font();
    for (int n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->apply_main_font();
}

void WindowRegistry::clear_topmost_and_restore(QWidget* w)
{
    clear_topmost(w);
    for (int n : {2, 3, 4, 5, 8, 16, 17, 20, 39, 67}) {
        QWidget* other = window(n);
        auto* p = dynamic_cast<ProgramWindow*>(other);
        // The window just cleared is skipped, so it stays out of the topmost band.
        if (other && other != w && p && p->always_on_top_ticked()) set_topmost(other);
    }
}

WheelHook::WheelHook(const platform::SettingsStore& store) : m_store(store)
{
    // Installed on the whole application, the filter sees each event before its target does.
    qApp->installEventFilter(this);
}

WheelHook::~WheelHook()
{
    if (qApp) qApp->removeEventFilter(this);
}

void WheelHook::wheel_hook(QWidget* window)
{
    // A setting of 0 turns the wheel off, and the default is 1. In that case any earlier hook
    // stays as it was.
    if (m_store.get_setting_long("Mouse Wheel Enabled", 1) == 0) return;
    // Unhooking also forgets the last turn, so the new window's first turn is not taken as a copy.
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
    // Only events for the hooked window or its descendants are forwarded.
    if (target != m_window && !m_window->isAncestorOf(target)) return false;
    // Each turn counts once, however often Qt passes it on inside the window.
    const Turn turn{wheel->timestamp(), wheel->globalPosition(), wheel->angleDelta(),
                    wheel->pixelDelta()};
    if (!wheel->spontaneous() && m_last == turn) return false;
    m_last = turn;
    auto* receiver = dynamic_cast<ProgramWindow*>(m_window.data());
    if (!receiver) return false;
    int keys = 0;
    const Qt::MouseButtons b = wheel->buttons();
    if (b & Qt::LeftButton) keys |= 1;
    if (b & Qt::RightButton) keys |= 2;
    if (wheel->modifiers() & Qt::ShiftModifier) keys |= 4;
    if (wheel->modifiers() & Qt::ControlModifier) keys |= 8;
    if (b & Qt::MiddleButton) keys |= 16;
    const QPoint global = wheel->globalPosition().toPoint();
    // x is masked to 16 bits, so -10 becomes 65526, while y is passed unchanged. Returning false
    // lets the event go on to its target.
    receiver->mouse_wheel(keys, wheel->angleDelta().y(), global.x() & 0xFFFF, global.y());
    return false;
}

}  // namespace shell
