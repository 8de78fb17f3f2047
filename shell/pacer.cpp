#include "shell/pacer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTime>

namespace shell {

QtPacer::QtPacer()
{
    m_clock.start();
}

void QtPacer::yield()
{
    if (m_coalescing) {
        // Reading the clock costs more than a step: look at it every 64th yield.
        if (--m_countdown > 0) return;
        m_countdown = 64;
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last_dispatch < coalesce_ns) return;
        m_last_dispatch = now;
    }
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

}  // namespace shell
