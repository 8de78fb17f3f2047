/*
 * Shows four LED port devices and the terminal panel in one tool window and keeps them in step
 * with the shared PortDevices block. Each device row has an on/off button, a frame with IN and OUT
 * options and eight painted lamps, a value label and a one-shot label. Clicks change the block
 * through the devices model, redraw the row and save the set-up. refresh_device paints each change
 * at once in step-by-step runs, or once a frame at the fast rates. For an IN device it also writes
 * the device's value into the machine's port array so the next IN reads it. on_load reads the
 * set-up and on_unload saves it.
 */
#include "views/devices_window.h"

#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_frame.h"
#include "views/devices_model.h"
#include "views/memory_editor_grid_widget.h"
#include "views/memory_editor_window.h"
#include "views/terminal_widget.h"
#include "views/value_prompt.h"
#include "views/value_prompt_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace views {
namespace {

// Labels break on a newline, so the CR LF pairs of the model text are replaced.
QString oneshot_label(int oneshot)
{
    return platform::latin1(oneshot_text(oneshot))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The device's frame: the IN and OUT options, the eight lamps (bit 7 leftmost) at
// their design places and the value label.
class LampFrame : public QGroupBox {
public:
    explicit LampFrame(QWidget* parent) : QGroupBox(QStringLiteral("I/O port"), parent)
    {
        // No options or value label exist yet at this point, so this call only sizes the frame;
        // the constructor calls it again once they are named.
        set_scale(1.0);
    }
    int value = 0;
    double scale = 1.0;
    std::function<void(QPointF)> released;

    // The frame, its options, value label and lamps at their design places times
    // the window's factor, so they keep their proportions with the scaled font.
    void set_scale(double s)
    {
        scale = s;
        // The frame is 300 by 44 design pixels times the factor, rounded.
        setFixedSize(at(300), at(44));   // 4500 x 660 twips
        // The value label is as wide as the room to the frame's edge: its text changes.
        const std::tuple<const char*, int, int> places[] = {
            {"in", 6, 0}, {"out", 52, 0}, {"value", 250, 46}};
        // Children are found by object name, so the "in", "out" and "value" names set by
        // DevicesWindow must stay as they are.
        for (const auto& [name, left, width] : places)
            if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) {
                const QSize hint = w->sizeHint();
                // A child is never narrower than its size hint, so a large font cannot clip its
                // text.
                w->setGeometry(at(left), at(18), std::max(hint.width(), at(width)), hint.height());
            }
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QGroupBox::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int bit = 7; bit >= 0; --bit) {
            const int column = 7 - bit;
            // Column k starts at 112 + 16 k pixels, the same 16-pixel pitch lamp_bit uses to
            // hit-test; bit 7 sits in column 0.
            const QRectF r((112 + column * 16 + 1) * scale, 17 * scale, 14 * scale,
                           14 * scale);   // 1680 + 240 k, 240 down
            p.setBrush((value >> bit) & 1 ? QColor(128, 255, 128) : QColor(128, 128, 128));
            p.setPen(QColor(64, 64, 64));
            p.drawEllipse(r);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The position is in the frame's own coordinates, as lamp_bit expects.
        if (released) released(e->position());
    }

private:
    // At factor 1.5 a design width of 300 becomes 450.
    int at(int design) const { return static_cast<int>(std::lround(design * scale)); }
};

}   // namespace

// One block of pointers per device row; the widgets belong to the window as Qt children, but the
// blocks are deleted in the destructor.
struct DevicesWindow::DeviceControls {
    QPushButton* button;
    LampFrame* frame;
    QRadioButton* in;
    QRadioButton* out;
    QLabel* value;
    QLabel* oneshot;
};

DevicesWindow::DevicesWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                             const shell::RunControl& run, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(run), m_terminals(new TerminalPanelWidget(ctx, this)),
      m_on_top(new QCheckBox(QStringLiteral("Always On Top"), this))
{
    setWindowTitle(QStringLiteral("Peripheral Devices"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    std::vector<QWidget*> values;
    for (int n = 1; n <= 4; ++n) {
        auto* c = new DeviceControls;
        m_devices[static_cast<std::size_t>(n - 1)] = c;
        c->button = new QPushButton(QStringLiteral("OFF"), this);
        c->button->setToolTip(QStringLiteral("Click to turn On/Off"));
        c->frame = new LampFrame(this);
        c->in = new QRadioButton(QStringLiteral("IN"), c->frame);
        c->out = new QRadioButton(QStringLiteral("OUT"), c->frame);
        c->in->setObjectName(QStringLiteral("in"));
        c->out->setObjectName(QStringLiteral("out"));
        c->out->setChecked(true);
        c->value = new QLabel(QStringLiteral("00H"), c->frame);
        c->value->setObjectName(QStringLiteral("value"));
        // Called again now the children exist and carry their names, so they are placed.
        c->frame->set_scale(1.0);
        c->value->setCursor(Qt::PointingHandCursor);
        // Value and one-shot labels have no click signals, so eventFilter takes their mouse
        // events.
        c->value->installEventFilter(this);
        // The frame stays disabled until on_load shows the device switched on.
        c->frame->setEnabled(false);
        c->oneshot = new QLabel(oneshot_label(-1), this);
        c->oneshot->setAlignment(Qt::AlignCenter);
        c->oneshot->setToolTip(
            QStringLiteral("Set one-shot value to be used for the very next IN instruction"));
        c->oneshot->installEventFilter(this);
        const int row = n - 1;
        values.push_back(new QLabel(QStringLiteral("Device %1").arg(n), this));
        values.push_back(c->value);
        // The "Device n" label just pushed, two entries back in values.
        layout->addWidget(values[values.size() - 2], row, 0);
        layout->addWidget(c->button, row, 1);
        layout->addWidget(c->frame, row, 2);
        layout->addWidget(c->oneshot, row, 3);
        connect(c->button, &QPushButton::clicked, this, [this, n] { switch_clicked(n); });
        connect(c->in, &QRadioButton::clicked, this, [this, n] { mode_clicked(n, true); });
        connect(c->out, &QRadioButton::clicked, this, [this, n] { mode_clicked(n, false); });
        c->frame->released = [this, n](QPointF pos) { lamp_released(n, pos); };
    }
    layout->addWidget(m_terminals, 4, 0, 1, 4);
    layout->addWidget(m_on_top, 5, 3, Qt::AlignRight);
    // The terminal panel uses this window's port prompt and settings saver, so terminals and LED
    // devices are saved together.
    m_terminals->ask_device_port = [this] { return ask_device_port(); };
    m_terminals->save_device_settings = [this] { save_settings(); };
    join_on_top(m_on_top);
    using look::ThemeColor;
    std::vector<QWidget*> controls{m_on_top}, frames;
    for (DeviceControls* c : m_devices) {
        controls.push_back(c->oneshot);
        frames.insert(frames.end(), {c->frame, c->in, c->out});
    }
    // values holds both the "Device n" labels and the value labels, so both get the value colours.
    shell::ThemeRows rows{{{this}, ThemeColor::back, std::nullopt},
                          {controls, ThemeColor::control_back, ThemeColor::control_fore},
                          {frames, ThemeColor::frame_back, ThemeColor::frame_fore},
                          {values, ThemeColor::value_back, ThemeColor::value_fore}};
    for (shell::ThemeRow& r : m_terminals->theme_rows()) rows.push_back(std::move(r));
    set_theme_table(std::move(rows));
    set_scale_group(look::ScaleGroup::windows, look::ScaleMode::caption);
}

void DevicesWindow::lay_out()
{
    // Frames have fixed sizes, so they are rescaled by hand before the window shrinks to its
    // fixed-size layout.
    for (DeviceControls* c : m_devices)
        static_cast<LampFrame*>(c->frame)->set_scale(look().scale_applied());
    adjustSize();
}

DevicesWindow::~DevicesWindow()
{
    for (DeviceControls* c : m_devices) delete c;
}

QPushButton* DevicesWindow::switch_button(int n) const
{
    return m_devices[n - 1]->button;
}
QGroupBox* DevicesWindow::frame(int n) const
{
    return m_devices[n - 1]->frame;
}
QRadioButton* DevicesWindow::in_option(int n) const
{
    return m_devices[n - 1]->in;
}
QRadioButton* DevicesWindow::out_option(int n) const
{
    return m_devices[n - 1]->out;
}
QLabel* DevicesWindow::value_label(int n) const
{
    return m_devices[n - 1]->value;
}
QLabel* DevicesWindow::oneshot_box(int n) const
{
    return m_devices[n - 1]->oneshot;
}

bool DevicesWindow::lamp_lit(int n, int bit) const
{
    // Reads the value the frame last painted, which can trail the device's value by one frame at
    // the fast rates.
    return (static_cast<LampFrame*>(m_devices[n - 1]->frame)->value >> bit) & 1;
}

void DevicesWindow::on_load()
{
    // The ports are passed so an IN device starts with its port's byte.
    load_device_settings(m_ctx.settings, m_ctx.port_devices, m_ctx.machine.io_ports);
    for (int n = 1; n <= 4; ++n) {
        show_device_setup(n);
        refresh_device(n);
    }
    m_terminals->show_setup();
    m_terminals->refresh5(true);
    m_terminals->refresh6();
    refreshoneshot();
}

void DevicesWindow::show_device_setup(int n)
{
    const shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    DeviceControls& c = *m_devices[static_cast<std::size_t>(n - 1)];
    c.button->setText(d.on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    c.frame->setTitle(platform::latin1(port_caption(d.on, d.port)));
    c.frame->setEnabled(d.on);
    (d.input ? c.in : c.out)->setChecked(true);
}

void DevicesWindow::paint_device(int n)
{
    DeviceControls& c = *m_devices[static_cast<std::size_t>(n - 1)];
    // Kept per device so the frame timer paints the newest value of every device, not the one that
    // started it.
    const int v = m_shown_value[static_cast<std::size_t>(n - 1)];
    c.value->setText(platform::latin1(value_caption(v)));
    c.frame->value = v;
    c.frame->update();
}

void DevicesWindow::refresh_device(int n)
{
    shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    m_shown_value[static_cast<std::size_t>(n - 1)] = d.value & 0xFF;
    // The flag keeps at most one frame timer pending; changes before it fires only update
    // m_shown_value.
    if (paint_every_redraw(m_run)) {
        paint_device(n);
    } else if (!m_devices_pending) {
        // At the fast rates an OUT device shows its latest byte once a frame.
        m_devices_pending = true;
        QTimer::singleShot(frame_ms(), this, [this] {
            m_devices_pending = false;
            for (int k = 1; k <= 4; ++k) paint_device(k);
        });
    }
    // Yields to the pacer whether or not the paint was deferred.
    m_ctx.pacer.yield();
    if (d.input) {
        // Writing the port lets the next IN read the device's value; the ports editor is redrawn
        // only while it is open and the refresh option is on.
        m_ctx.machine.io_ports[static_cast<std::size_t>(d.port & 0xFF)] =
            static_cast<std::uint8_t>(d.value);
        if (m_ctx.options.opt_refresh_memory && m_ctx.window_open[shell::Form::ports_editor]
            && ioprint)
            ioprint();
    }
}

void DevicesWindow::refreshoneshot()
{
    for (int n = 1; n <= 4; ++n) {
        const int v = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)].oneshot;
        m_devices[static_cast<std::size_t>(n - 1)]->oneshot->setText(oneshot_label(v));
    }
}

void DevicesWindow::refresh5()
{
    // The terminal gets the same choice between painting now and painting once a frame.
    m_terminals->refresh5(paint_every_redraw(m_run));
    m_ctx.pacer.yield();
}

void DevicesWindow::refresh6()
{
    m_terminals->refresh6();
}

int DevicesWindow::ask_device_port()
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Enter I/O port number for this device [00-FF]."), QString());
    // An empty answer, a cancel included, returns -1 without a notice; a wrong entry gets the
    // notice and a negative port.
    if (answer.isEmpty()) return -1;
    const int port = prompt_value(platform::latin1_bytes(answer));
    if (port < 0) m_ctx.notice(QStringLiteral("Wrong entry."), platform::MsgStyle::information);
    return port;
}

void DevicesWindow::save_settings()
{
    save_device_settings(m_ctx.settings, m_ctx.port_devices);
    refreshoneshot();
}

void DevicesWindow::switch_clicked(int n)
{
    shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    // Switching off resets the device and redraws its value; switching on only asks for a port,
    // and a refused port leaves the device off and saves nothing.
    if (d.on) {
        switch_device_off(m_ctx.port_devices, n);
        refresh_device(n);
    } else {
        const int port = ask_device_port();
        if (port < 0) return;
        d.port = port;
        d.on = true;
    }
    show_device_setup(n);
    save_settings();
}

void DevicesWindow::mode_clicked(int n, bool input)
{
    // Going IN loads the port's byte into the device; going OUT cancels its one-shot value.
    set_device_mode(m_ctx.port_devices, n, input, m_ctx.machine.io_ports);
    if (input) {
        refresh_device(n);
        // A warning only: the prompt option still takes precedence over the device's value.
        if (m_ctx.options.opt_prompt_in)
            m_ctx.dialogs.message_box(
                QStringLiteral("In order to use port input values from the Peripheral Devices "
                               "tool during the simulation, the 'Prompt For Value Before IN "
                               "Instruction' option should be turned off."),
                platform::MsgStyle::information);
    } else {
        refreshoneshot();
    }
}

void DevicesWindow::value_clicked(int n)
{
    shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    // Only an IN device that is switched on takes a typed value.
    if (!d.on || !d.input) return;
    const int v = HexPromptDialog::ask(m_ctx, this);
    // A negative answer keeps the old value, but the device is still refreshed so its port holds
    // it.
    if (v >= 0) d.value = v;
    refresh_device(n);
}

void DevicesWindow::lamp_released(int n, QPointF pos)
{
    shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    if (!d.on || !d.input) return;
    const std::optional<int> bit =
        lamp_bit(pos.x(), pos.y(), static_cast<LampFrame*>(m_devices[n - 1]->frame)->scale);
    if (!bit) return;
    // Releasing on bit 6 turns 41H into 01H.
    d.value ^= 1 << *bit;
    refresh_device(n);
}

void DevicesWindow::oneshot_pressed(int n)
{
    shell::LedDevice& d = m_ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    // A press sets a one-shot value when none is set and clears it otherwise; a negative answer
    // from the prompt leaves the device without one.
    if (d.on && d.input && d.oneshot < 0) d.oneshot = HexPromptDialog::ask(m_ctx, this);
    else d.oneshot = -1;
    refreshoneshot();
    // Focus moves to the device's button, off the label that was pressed.
    m_devices[static_cast<std::size_t>(n - 1)]->button->setFocus();
}

void DevicesWindow::on_unload()
{
    save_settings();   // the devices keep answering IN and OUT while it is closed
}

bool DevicesWindow::eventFilter(QObject* watched, QEvent* event)
{
    for (int n = 1; n <= 4; ++n) {
        if (!m_devices[static_cast<std::size_t>(n - 1)]) break;   // still being built
        const DeviceControls& c = *m_devices[static_cast<std::size_t>(n - 1)];
        // The value label acts on release and the one-shot label on press, and both events are
        // consumed.
        if (watched == c.value && event->type() == QEvent::MouseButtonRelease) {
            value_clicked(n);
            return true;
        }
        if (watched == c.oneshot && event->type() == QEvent::MouseButtonPress) {
            oneshot_pressed(n);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}   // namespace views
