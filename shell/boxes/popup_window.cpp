/*
 * Shows timed notices in a frameless, non-activating window placed by popup_layout beside its
 * owner. A 500 ms timer counts ticks up to twice the "Messages Duration" setting; at the limit the
 * next waiting in-turn message is shown, or else the window hides. Plain messages go straight to
 * show_now, while in-turn messages pass a queue that drops earlier loads' messages and duplicates.
 * Clicking the text pauses the timer and asks through the dialog service for a new duration or
 * mode, which is then written back to the settings.
 */
#include "shell/boxes/popup_window.h"

#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "look/scaling_model.h"
#include "shell/app_context.h"
#include "shell/windows/window_look.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace shell {

// Multiplies each pixel value by twips_per_pixel; to_pixels divides back, dropping any remainder.
TwipRect twips_of(const QRect& r)
{
    return {r.x() * twips_per_pixel, r.y() * twips_per_pixel, r.width() * twips_per_pixel,
            r.height() * twips_per_pixel};
}

TwipRect frame_twips(const QWidget* w)
{
    return twips_of(w->frameGeometry());
}

namespace {
QRect to_pixels(const TwipRect& t)
{
    return {t.left / twips_per_pixel, t.top / twips_per_pixel, t.width / twips_per_pixel,
            t.height / twips_per_pixel};
}

// The lines of `text` as they show `width` pixels wide: broken between words where
// they can be, and a piece wider than that (a long path) anywhere, so that every
// character is on the screen.
QString broken_to_fit(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each paragraph gets its own layout; one that makes no lines (an empty one) still adds an
    // empty line, so blank lines survive the join.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(wrap);
        layout.beginLayout();
        const qsizetype before = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // WrapAtWordBoundaryOrAnywhere breaks inside a word only where no word boundary fits
            // in this width.
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (lines.size() == before) lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

// The typed answer by the leading-number rule, rounded; 0 for no number.
int rounded_number(const QString& text)
{
    const double v = platform::leading_number(platform::latin1_bytes(text));
    return platform::rounded_int(v);
}
}   // namespace

PopupWindow::PopupWindow(NumberSettings settings, platform::DialogService& dialogs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus),
      m_settings(std::move(settings)), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Confirmation"));
    // With WindowDoesNotAcceptFocus, showing the notice leaves the keyboard focus where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextFormat(Qt::PlainText);
    // The message field is white on dark grey in both modes; in the docked mode the
    // window's light grey shows only as a thin border around it.
    m_text->setAutoFillBackground(true);
    QPalette tp = m_text->palette();
    tp.setColor(QPalette::Window, QColor(64, 64, 64));
    tp.setColor(QPalette::WindowText, QColor(255, 255, 255));
    m_text->setPalette(tp);
    m_text->setToolTip(
        QStringLiteral("Left-click to change info message display duration... "
                       "Right-click to change info message display mode..."));
    m_text->installEventFilter(this);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &PopupWindow::tick);
}

void PopupWindow::load_step()
{
    m_ticks = 0;
    // Read again for each message, with 3 seconds and mode 1 as defaults, so a changed setting
    // takes effect at the next notice; the tick count restarts every time.
    m_tick_limit = 2 * m_settings.read(QStringLiteral("Messages Duration"), 3);
    m_mode = popup_mode_of(m_settings.read(QStringLiteral("Messages Mode"), 1));
    m_open = true;
    // A running timer is not restarted, so a new message resets only the count, not the 500 ms
    // phase.
    if (!m_timer.isActive()) m_timer.start();
}

void PopupWindow::showmessage(QWidget* owner, const QString& text)
{
    // The cut-short in-turn message goes to the front of the queue, so it is shown again, in full,
    // straight after this one.
    if (m_in_turn) m_waiting.push_front(*std::exchange(m_in_turn, std::nullopt));
    show_now(owner, text);
}

void PopupWindow::showmessage_in_turn(QWidget* owner, const QString& text,
                                      platform::NoticeGroup group, const platform::NoticeSeen& seen)
{
    // Load 0 marks a message of no load, which skips the load checks.
    if (group.load != 0) {
        // That load's program is no longer the one loaded.
        if (group.load < m_newest_load) return;
        if (group.load > m_newest_load) {
            m_newest_load = group.load;
            const auto of_a_load = [](const Message& m) { return m.group.load != 0; };
            // A newer load drops every waiting or showing message that has a load, keeping only
            // those of load 0.
            std::erase_if(m_waiting, of_a_load);
            if (m_in_turn && of_a_load(*m_in_turn)) m_in_turn.reset();
        }
    }
    const auto same = [&](const Message& m) { return m.group == group && m.text == text; };
    if ((m_in_turn && same(*m_in_turn)) || std::any_of(m_waiting.begin(), m_waiting.end(), same))
        return;
    // It waits only while an in-turn message holds an open window; a plain message showing alone
    // is replaced at once.
    if (m_open && m_in_turn) {
        m_waiting.push_back({owner, text, group, seen});
        return;
    }
    m_in_turn = Message{owner, text, group, seen};
    show_in_turn(*m_in_turn);
}

void PopupWindow::show_in_turn(const Message& m)
{
    show_now(m.owner, m.text);
    // seen runs at each showing, including the repeat after a message was cut short.
    if (m.seen) m.seen();
}

bool PopupWindow::pending(platform::NoticeGroup group) const
{
    const auto of_group = [&](const Message& m) { return m.group == group; };
    return (m_in_turn && of_group(*m_in_turn))
           || std::any_of(m_waiting.begin(), m_waiting.end(), of_group);
}

void PopupWindow::show_now(QWidget* owner, const QString& text)
{
    load_step();
    double scale = 1.0;
    if (m_look) {
        apply_main_font(this, m_look->settings);
        scale = look::read_scale_factors(m_look->settings).factor(look::ScaleGroup::dialogs);
    }
    QFont f = font();
    // The design font is 8 points, times the dialogs' scale factor when a context is set.
    f.setPointSizeF(8 * scale);
    setFont(f);
    m_text->setFont(f);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    PopupOwner o;
    if (owner) {
        o.outer = frame_twips(owner);
        o.client_width = owner->width() * twips_per_pixel;
        o.visible = owner->isVisible();
    }
    // The screen the owner stands on; a line wider than it is wrapped.
    const QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const TwipRect area = screen ? twips_of(screen->availableGeometry()) : TwipRect{};
    // The limit is turned into pixels by dividing by twips_per_pixel; 10000 stands in when no
    // screen size is known.
    const int limit =
        area.width > 0 ? popup_text_width_limit(area, scale) / twips_per_pixel : 10000;
    // Breaking the lines first makes boundingRect measure exactly the lines the label will show.
    shown = broken_to_fit(shown, f, std::max(limit, 1));
    const QRect measured = QFontMetrics(f).boundingRect(QRect(0, 0, std::max(limit, 1), 10000),
                                                        Qt::TextWordWrap, shown);
    m_text->setWordWrap(true);
    m_layout = popup_layout(m_mode, o, measured.width() * twips_per_pixel,
                            measured.height() * twips_per_pixel, area, scale);
    QPalette p = palette();
    // Docked, the light grey shows as a border around the dark text field; below the owner, the
    // window matches the field, so no border shows.
    p.setColor(QPalette::Window, m_layout.docked ? QColor(192, 192, 192) : QColor(64, 64, 64));
    setPalette(p);
    m_text->setText(shown);
    setGeometry(to_pixels(m_layout.window));
    m_text->setGeometry(to_pixels(m_layout.text));
    show();
    raise();
}

void PopupWindow::tick()
{
    // A duration of 3 seconds gives a limit of 6, so the sixth tick, 3 seconds after showing, ends
    // the message.
    if (++m_ticks < m_tick_limit) return;
    m_ticks = 0;
    m_in_turn.reset();
    if (!m_waiting.empty()) {
        m_in_turn = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The timer keeps running and the window stays open for the next message.
        show_in_turn(*m_in_turn);
        return;
    }
    m_timer.stop();
    m_open = false;
    hide();
}

void PopupWindow::ask_duration()
{
    // The timer stops while the modal box is open, so the notice neither ends nor advances
    // meanwhile; the tick count is kept.
    m_timer.stop();
    const QString answer = m_dialogs.input_box(
        QStringLiteral("Enter new info message display duration\r\n[1-10 seconds]."),
        QString::number(m_tick_limit / 2));
    m_timer.start();
    const int v = rounded_number(answer);
    // An answer with no number changes nothing; other values are clamped, so 15 becomes 10 and -3
    // becomes 1.
    if (v == 0) return;
    const int seconds = std::clamp(v, 1, 10);
    m_tick_limit = 2 * seconds;
    m_settings.write(QStringLiteral("Messages Duration"), seconds);
}

void PopupWindow::ask_mode()
{
    m_timer.stop();
    const QString answer =
        m_dialogs.input_box(QStringLiteral("Enter new info message display mode [1-2].\r\n"
                                           "1 - Original 'centered below' mode\r\n"
                                           "2 - New 'docked in the corner' mode"),
                            QString::number(static_cast<int>(m_mode)));
    m_timer.start();
    const int v = rounded_number(answer);
    if (v == 0) return;
    // Any other number is clamped to 1 or 2 before popup_mode_of: 5 docks, -1 hangs the notice
    // below.
    m_mode = popup_mode_of(std::clamp(v, 1, 2));
    m_settings.write(QStringLiteral("Messages Mode"), static_cast<int>(m_mode));
}

bool PopupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton) ask_duration();
        else if (button == Qt::RightButton) ask_mode();
        // A press with any other button is also taken here and goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}   // namespace shell
