/*
 * Draws a 480 by 260 start-up picture in memory, with the application title in the upper part and
 * a description with the version below it. It then shows the picture as a splash screen for one
 * second and closes it.
 */
#include "shell/splash_window.h"

#include "shell/box_text.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QThread>

namespace shell {

void show_splash(int day_of_month)
{
    // Even days give the dark blue background and odd days the dark red one; day 15, for example,
    // gives 15 % 2 == 1, so red.
    const bool first = day_of_month % 2 == 0;
    QPixmap picture(480, 260);
    picture.fill(first ? QColor(24, 48, 96) : QColor(96, 32, 24));
    QPainter p(&picture);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setPointSize(26);
    big.setBold(true);
    p.setFont(big);
    p.drawText(picture.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, app_title);
    QFont small = p.font();
    small.setPointSize(11);
    small.setBold(false);
    p.setFont(small);
    p.drawText(
        picture.rect().adjusted(0, 120, 0, 0), Qt::AlignCenter,
        QStringLiteral("Z80 development and simulation environment\nversion ") + app_version);
    p.end();
    QSplashScreen splash(picture);
    splash.show();
    // Lets the shown splash paint before the sleep blocks this thread for a second.
    QApplication::processEvents();
    QThread::msleep(1000);
    splash.close();
}

}   // namespace shell
