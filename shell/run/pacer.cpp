#include "shell/run/pacer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTime>

namespace shell {

QtPacer::QtPacer()
{
    m_clock.start();
}

void QtPacer::dispatch()
{
    if (m_coalescing) {
        // Reading the clock costs more than a step: look at it every 2048th yield.
        m_countdown = 2048;
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last_dispatch < coalesce_ns) return;
        m_last_dispatch = now;
    }
    ++m_dispatches;
    if (before_events) before_events();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPacer::sleep_ms(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

double QtPacer::seconds_since_midnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

}   // namespace shell
