#include "shell/windows/window_frame.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_positions.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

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

QPoint centred(const QRect& area, QSize size)
{
    return area.topLeft()
           + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

namespace {
const QString waiting_for_frame = QStringLiteral("place waiting for the frame");
}   // namespace

bool place_pending(const QWidget* w)
{
    const auto timers = w->findChildren<QTimer*>(waiting_for_frame, Qt::FindDirectChildrenOnly);
    return std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
}

namespace {

// A place whose frame would stand on no screen (a stored place from a larger or a
// removed monitor) becomes the middle of the window's screen.
QPoint on_a_screen(const QWidget* w, QPoint place, QSize outer)
{
    if (const QScreen* at = QGuiApplication::screenAt(QRect(place, outer).center())) {
        // A frame that hangs off the screens (a size from a larger monitor) moves
        // onto the screen of its middle, so its title bar and close box can be reached.
        QRegion room;
        for (const QScreen* s : QGuiApplication::screens()) room += s->availableGeometry();
        const QRect frame(place, outer);
        const QRect r = at->availableGeometry();
        // A frame larger than the room keeps its place: moving it would not help.
        if (room.intersected(frame) == QRegion(frame) || outer.width() > r.width()
            || outer.height() > r.height())
            return place;
        const int x = std::max(std::min(place.x(), r.right() + 1 - outer.width()), r.left());
        const int y = std::max(std::min(place.y(), r.bottom() + 1 - outer.height()), r.top());
        return {x, y};
    }
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return place;
    return centred(s->availableGeometry(), outer);
}

}   // namespace

void place_frame(QWidget* w, const std::function<QPoint(QSize)>& wanted, std::optional<QSize> outer)
{
    const auto frame_place = [w, wanted](QSize frame) {
        return on_a_screen(w, wanted(frame), frame);
    };
    // A later place replaces one still waiting for the frame.
    for (QTimer* t : w->findChildren<QTimer*>(waiting_for_frame, Qt::FindDirectChildrenOnly)) {
        t->stop();
        t->deleteLater();
    }
    auto frame_margins = [w] { return w->frameGeometry().size() - w->size(); };
    if (outer) w->resize(*outer - frame_margins());
    w->move(frame_place(w->frameGeometry().size()));
    if (w->frameGeometry() != w->geometry()) return;   // framed already: the frame is placed
    // A window manager frames a window only once it is shown; until then a place
    // or size given for the frame lands on the client. Once the frame is known they
    // are set again, for the client.
    auto* timer = new QTimer(w);
    timer->setObjectName(waiting_for_frame);
    timer->setInterval(25);
    QObject::connect(
        timer, &QTimer::timeout, w,
        [w, timer, frame_place, outer, frame_margins, checks = 0]() mutable {
            const QPoint margins = w->geometry().topLeft() - w->frameGeometry().topLeft();
            if (!margins.isNull()) {
                if (outer) w->resize(*outer - frame_margins());
                // A client size held to the screen grew by the frame: shrink it to fit.
                if (const QScreen* s = w->screen()) {
                    const QSize over = w->frameGeometry().size() - s->availableGeometry().size();
                    if (over.width() > 0 || over.height() > 0)
                        w->resize(w->size() - over.expandedTo(QSize(0, 0)));
                }
                w->setGeometry(QRect(frame_place(w->frameGeometry().size()) + margins, w->size()));
            }
            if (!margins.isNull() || ++checks >= 40) {
                timer->stop();
                timer->deleteLater();
            }
        });
    timer->start();
}

namespace {
void place_window(QWidget* w, const platform::SettingsStore& store, Form form, bool save_positions,
                  std::optional<QSize> outer)
{
    const QPoint now = w->pos();
    const TwipPoint p =
        stored_place(store, form, {now.x() * twips_per_pixel, now.y() * twips_per_pixel});
    const QRect screen = w->screen() ? w->screen()->geometry() : QRect();
    place_frame(
        w,
        [=](QSize frame) {
            if (save_positions) return QPoint(p.left / twips_per_pixel, p.top / twips_per_pixel);
            return centred(screen, frame);
        },
        outer);
}

// The room a window has: the available geometry of the screen its stored place
// is on, or of its own screen.
QSize room_for(const QWidget* w, const platform::SettingsStore& store, Form form)
{
    const QPoint now = w->pos();
    const TwipPoint p =
        stored_place(store, form, {now.x() * twips_per_pixel, now.y() * twips_per_pixel});
    const QScreen* s =
        QGuiApplication::screenAt(QPoint(p.left / twips_per_pixel, p.top / twips_per_pixel));
    if (!s) s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A stored size in pixels, held between the window's least size and the room on
// its screen (a hand-edited 1e30 or a size from a larger monitor must still give
// a window that can be reached and closed); `current` (pixels) stands in for a
// missing value.
int stored_size(const platform::SettingsStore& store, Form form, const char* what, int current,
                int least, int most)
{
    const std::string text =
        store.get_setting(window_key(form, what), std::to_string(current * twips_per_pixel));
    const double pixels = platform::leading_number(text) / twips_per_pixel;
    const double held = std::min(std::max(pixels, static_cast<double>(least)),
                                 static_cast<double>(std::max(most, least)));
    return platform::rounded_int(held);
}
}   // namespace

void centre_window(QWidget* w)
{
    const QRect screen = w->screen() ? w->screen()->geometry() : QRect();
    place_frame(w, [screen](QSize frame) { return centred(screen, frame); });
}

void restore_window_place(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions)
{
    place_window(w, store, form, save_positions, std::nullopt);
}

void restore_window_frame(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions, KeptSize size)
{
    std::optional<QSize> outer;
    if (save_positions && size != KeptSize::none) {
        const QSize room = room_for(w, store, form);
        const QSize margins = w->frameGeometry().size() - w->size();   // none until framed
        QSize least = w->minimumSize().expandedTo(w->minimumSizeHint()).expandedTo(QSize(1, 1));
        QSize most = room - margins;
        if (size == KeptSize::frame) {
            least += margins;
            most = room;
        }
        auto kept = [&](const char* what, int current, int lo, int hi) {
            return stored_size(store, form, what, current, lo, hi);
        };
        switch (size) {
        case KeptSize::none: break;
        case KeptSize::width:
            w->resize(kept("Width", w->width(), least.width(), most.width()),
                      std::min(w->height(), std::max(most.height(), least.height())));
            break;
        case KeptSize::client:
            w->resize(kept("Width", w->width(), least.width(), most.width()),
                      kept("Height", w->height(), least.height(), most.height()));
            break;
        case KeptSize::frame: {
            const QSize now = w->frameGeometry().size();
            outer = QSize(kept("Width", now.width(), least.width(), most.width()),
                          kept("Height", now.height(), least.height(), most.height()));
            break;
        }
        }
    }
    place_window(w, store, form, save_positions, outer);
}

void save_window_frame(const QWidget* w, const platform::SettingsStore& store, Form form,
                       KeptSize size)
{
    save_window_place(w, store, form);
    auto save = [&](const char* what, int pixels) {
        store.save_setting(window_key(form, what), std::to_string(pixels * twips_per_pixel));
    };
    switch (size) {
    case KeptSize::none: break;
    case KeptSize::width: save("Width", w->width()); break;
    case KeptSize::client:
        save("Height", w->height());
        save("Width", w->width());
        break;
    case KeptSize::frame:
        save("Height", w->frameGeometry().height());
        save("Width", w->frameGeometry().width());
        break;
    }
}

void save_window_place(const QWidget* w, const platform::SettingsStore& store, Form form)
{
    // The normal-state place, also while minimised or maximised.
    const QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    const QRect frame = w->frameGeometry();
    const int left =
        w->isMaximized() || w->isMinimized() ? r.x() - (w->geometry().x() - frame.x()) : frame.x();
    const int top =
        w->isMaximized() || w->isMinimized() ? r.y() - (w->geometry().y() - frame.y()) : frame.y();
    save_place(store, form, {left * twips_per_pixel, top * twips_per_pixel});
}

}   // namespace shell
