#include "shell/windows/window_frame.h"

#include "platform/settings_store.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_positions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace shell {

void set_topmost(QWidget* w)
{
    if (!w || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);   // hides a shown window
    if (visible) w->show();
}

void clear_topmost(QWidget* w)
{
    if (!w || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) w->show();
}

namespace {

// A place whose frame would stand on no screen (a stored place from a larger or a
// removed monitor) becomes the middle of the window's screen.
QPoint on_a_screen(const QWidget* w, QPoint place, QSize outer)
{
    if (QGuiApplication::screenAt(QRect(place, outer).center())) return place;
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return place;
    const QRect r = s->availableGeometry();
    return r.topLeft()
           + QPoint((r.width() - outer.width()) / 2, (r.height() - outer.height()) / 2);
}

}  // namespace

void place_frame(QWidget* w, const std::function<QPoint(QSize)>& wanted)
{
    const auto frame_place = [w, wanted](QSize outer) {
        return on_a_screen(w, wanted(outer), outer);
    };
    // A later place replaces one still waiting for the frame.
    const QString waiting = QStringLiteral("place waiting for the frame");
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

void restore_window_place(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions)
{
    const QPoint now = w->pos();
    const TwipPoint p =
        stored_place(store, form, {now.x() * twips_per_pixel, now.y() * twips_per_pixel});
    if (!save_positions) {
        centre_frame(w);
        return;
    }
    place_frame(w, [=](QSize) { return QPoint(p.left / twips_per_pixel, p.top / twips_per_pixel); });
}

void centre_frame(QWidget* w)
{
    const QRect screen = w->screen() ? w->screen()->geometry() : QRect();
    place_frame(w, [=](QSize outer) {
        return screen.topLeft()
               + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
    });
}

void save_window_place(const QWidget* w, const platform::SettingsStore& store, Form form)
{
    // The normal-state place, also while minimised or maximised.
    const QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    const QRect frame = w->frameGeometry();
    const int left = w->isMaximized() || w->isMinimized() ? r.x() - (w->geometry().x() - frame.x())
                                                          : frame.x();
    const int top = w->isMaximized() || w->isMinimized() ? r.y() - (w->geometry().y() - frame.y())
                                                         : frame.y();
    save_place(store, form, {left * twips_per_pixel, top * twips_per_pixel});
}

}  // namespace shell
