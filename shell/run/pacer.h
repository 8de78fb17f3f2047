#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <functional>

namespace shell {

// The run loop's only way to the message loop and to time. At the slow rates every
// yield processes events; at the fast rates (coalescing) a yield processes events
// only when a few milliseconds have passed since the last time. Tests replace it by
// a pacer with virtual time.
class Pacer {
public:
    virtual ~Pacer() = default;

    // Between two dispatches at the fast rates a yield costs one count.
    void yield() { yield(1); }
    // n yields in a row; at the fast rates at most one of them dispatches.
    void yield(int n)
    {
        if (m_coalescing) {
            if ((m_countdown -= n) > 0) return;
            dispatch();
            return;
        }
        for (int i = 0; i < n; ++i) dispatch();
    }
    virtual void sleep_ms(int ms) = 0;   // no events meanwhile
    virtual double seconds_since_midnight() = 0;
    virtual void set_coalescing(bool on) { m_coalescing = on; }
    // Real dispatches of events so far: state set by a command can only have changed
    // when this has moved.
    std::uint64_t dispatches() const { return m_dispatches; }

    // One slice of a rate pause: 5 ms asleep, then a yield.
    void pause_slice()
    {
        sleep_ms(5);
        yield();
    }

protected:
    // A yield that may process events; counts in m_dispatches when it does.
    virtual void dispatch() = 0;

    bool m_coalescing = false;
    int m_countdown = 0;
    std::uint64_t m_dispatches = 0;
};

// The pacer of the running program.
class QtPacer : public Pacer {
public:
    QtPacer();
    void sleep_ms(int ms) override;
    double seconds_since_midnight() override;

    // Runs before each real dispatch of events: views marked dirty paint here.
    std::function<void()> before_events;

    static constexpr qint64 coalesce_ns = 4'000'000;

protected:
    void dispatch() override;

private:
    QElapsedTimer m_clock;
    qint64 m_last_dispatch = 0;
};

}   // namespace shell
