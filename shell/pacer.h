#pragma once

#include <QElapsedTimer>
#include <functional>

namespace shell {

// The run loop's only way to the message loop and to time. At the slow rates every
// yield processes events; at the fast rates (coalescing) a yield processes events
// only when a few milliseconds have passed since the last time. Tests replace it by
// a pacer with virtual time.
class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void yield() = 0;
    virtual void sleep_ms(int ms) = 0;   // no events meanwhile
    virtual double seconds_since_midnight() = 0;
    virtual void set_coalescing(bool on) = 0;

    // One slice of a rate pause: 5 ms asleep, then a yield.
    void pause_slice()
    {
        sleep_ms(5);
        yield();
    }
};

// The pacer of the running program.
class QtPacer : public Pacer {
public:
    QtPacer();
    void yield() override;
    void sleep_ms(int ms) override;
    double seconds_since_midnight() override;
    void set_coalescing(bool on) override { m_coalescing = on; }

    // Runs before each real dispatch of events: views marked dirty paint here.
    std::function<void()> before_events;

    static constexpr qint64 coalesce_ns = 4'000'000;

private:
    QElapsedTimer m_clock;
    qint64 m_last_dispatch = 0;
    bool m_coalescing = false;
    int m_countdown = 0;
};

}  // namespace shell
