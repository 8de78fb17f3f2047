#pragma once

#include "platform/dialog_service.h"
#include "shell/boxes/popup_layout.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

class QLabel;

namespace shell {

struct AppContext;

// Number settings as the pop-up reads and writes them ("Messages Duration",
// "Messages Mode"): read(name, default) and write(name, value).
struct NumberSettings {
    std::function<int(const QString&, int)> read;
    std::function<void(const QString&, int)> write;
};

// The timed notice beside its owner window: no frame, on top, gone after
// "Messages Duration" seconds. A click changes the duration, a right click the mode.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    PopupWindow(NumberSettings settings, platform::DialogService& dialogs);
    // The main font and the dialogs' scale; none keeps the design font and size.
    void set_look(const AppContext* ctx) { m_look = ctx; }

    void showmessage(QWidget* owner, const QString& text);
    // A message that must be read whole: while another such is showing it waits, and
    // it is shown for the whole duration once those before it have had theirs. A
    // plain message that comes meanwhile is shown at once; the one it cut short is
    // shown again after it. The first message of a later load takes the place of an
    // earlier load's, showing or waiting; a message of an earlier load that comes after
    // it is dropped (platform::NoticeGroup). The same message of the same load showing
    // or waiting already is not queued twice. `seen` runs each time it shows.
    void showmessage_in_turn(QWidget* owner, const QString& text, platform::NoticeGroup group,
                             const platform::NoticeSeen& seen = {});
    // The messages waiting their turn.
    std::size_t waiting() const { return m_waiting.size(); }
    // True while a message of the load `group` is showing or waiting.
    bool pending(platform::NoticeGroup group) const;

    QLabel* text_label() const { return m_text; }
    int tick_limit() const { return m_tick_limit; }
    // Ticks of 500 ms counted since the message was shown.
    int ticks() const { return m_ticks; }
    PopupMode mode() const { return m_mode; }
    const PopupLayout& layout() const { return m_layout; }
    // Set after each tick: true while a pop-up is showing.
    bool open() const { return m_open; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message {
        QPointer<QWidget> owner;
        QString text;
        platform::NoticeGroup group;
        platform::NoticeSeen seen;
    };
    void load_step();
    void show_now(QWidget* owner, const QString& text);
    void show_in_turn(const Message& m);
    void tick();
    void ask_duration();
    void ask_mode();

    NumberSettings m_settings;
    const AppContext* m_look = nullptr;
    platform::DialogService& m_dialogs;
    QLabel* m_text = nullptr;
    QTimer m_timer;
    PopupLayout m_layout;
    int m_ticks = 0;
    int m_tick_limit = 6;
    PopupMode m_mode = PopupMode::centred_below;
    bool m_open = false;
    std::optional<Message> m_in_turn;   // the message read whole now showing
    std::deque<Message> m_waiting;
    std::uint64_t m_newest_load = 0;   // the latest load a message came from
};

// A screen rectangle in twips.
TwipRect twips_of(const QRect& r);
// Screen rectangle of a widget's frame in twips.
TwipRect frame_twips(const QWidget* w);

}   // namespace shell
