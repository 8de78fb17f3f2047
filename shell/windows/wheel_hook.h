#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <optional>

class QWidget;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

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

}   // namespace shell
