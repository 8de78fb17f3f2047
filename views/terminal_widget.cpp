/*
 * Builds the terminal half of the devices window from the shared port device block: a read-only
 * box for the output terminal's text, and a read-only field for the input terminal's queue with
 * links that add bytes to it. refresh5 either appends at once or schedules one append per frame.
 * append_output compares the bytes already shown with the tail's total, breaks only the new part
 * into lines and trims the box to shown_lines. The switches turn a terminal off through the
 * function they are given, or on through the window's port prompt. They then redraw the set-up and
 * save the settings. The send links act through the event filter.
 */
#include "views/terminal_widget.h"

#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "shell/app_context.h"
#include "views/devices_model.h"
#include "views/memory_editor_grid_widget.h"
#include "views/terminal_model.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace views {
namespace {

// A label that acts as a link: it has no click signal, so the constructor installs the panel's
// event filter on it and a mouse release there sends.
QLabel* link_label(const QString& text, const QString& tip, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setToolTip(tip);
    l->setCursor(Qt::PointingHandCursor);
    // Underlined by its font: the colours are the theme's.
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// Starts as "OFF" only until show_setup writes the terminal's real state.
QPushButton* switch_button(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("OFF"), parent);
    b->setToolTip(QStringLiteral("Click to turn On/Off"));
    return b;
}

}   // namespace

TerminalPanelWidget::TerminalPanelWidget(shell::AppContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_out_port(new QLabel(this)), m_out_switch(switch_button(this)),
      m_out_clear(new QPushButton(QStringLiteral("Clear"), this)),
      m_output(new QPlainTextEdit(this)), m_in_port(new QLabel(this)),
      m_in_switch(switch_button(this)), m_in_clear(new QPushButton(QStringLiteral("Clear"), this)),
      m_queue(new QLineEdit(this)),
      m_send_string(link_label(QStringLiteral("Send String"),
                               QStringLiteral("Send alphanumeric characters to the port input "
                                              "queue"),
                               this)),
      m_send_hex(link_label(QStringLiteral("Send Hex Bytes"),
                            QStringLiteral("Send comma-separated HEX bytes to the port input "
                                           "queue"),
                            this)),
      m_send_dec(link_label(QStringLiteral("Send Dec Bytes"),
                            QStringLiteral("Send comma-separated decimal bytes to the port input "
                                           "queue"),
                            this))
{
    m_out_clear->setToolTip(QStringLiteral("Clear port output"));
    m_in_clear->setToolTip(QStringLiteral("Clear port input queue"));
    m_output->setReadOnly(true);
    m_output->setUndoRedoEnabled(false);   // an undo record per append would grow for ever
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);   // lines are broken as they come
    // Always there, so the width the lines are broken at does not change when it comes.
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box never takes keyboard focus, so clicks in it cannot leave a caret in the output.
    m_output->setFocusPolicy(Qt::NoFocus);
    m_output->setFont(grid_font());
    m_output->setMinimumHeight(120);
    m_queue->setReadOnly(true);
    // The filter turns a press in the queue field into focus on the input switch, so the field
    // never gets a caret or selection.
    m_queue->installEventFilter(this);
    // A mouse release on any of the three links opens its send prompt in eventFilter.
    for (QLabel* l : {m_send_string, m_send_hex, m_send_dec}) l->installEventFilter(this);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    // The captions are kept so theme_rows can colour them with the port labels.
    m_captions = {new QLabel(QStringLiteral("Output Terminal"), this),
                  new QLabel(QStringLiteral("Input Terminal"), this)};
    g->addWidget(m_captions[0], 0, 0);
    g->addWidget(m_out_port, 0, 1);
    g->addWidget(m_out_switch, 0, 2);
    g->addWidget(m_out_clear, 0, 3);
    g->addWidget(m_output, 1, 0, 1, 4);
    g->addWidget(m_captions[1], 2, 0);
    g->addWidget(m_in_port, 2, 1);
    g->addWidget(m_in_switch, 2, 2);
    g->addWidget(m_in_clear, 2, 3);
    g->addWidget(m_queue, 3, 0, 1, 4);
    auto* sends = new QHBoxLayout;
    sends->addWidget(m_send_string);
    sends->addWidget(m_send_hex);
    sends->addWidget(m_send_dec);
    sends->addStretch();
    g->addLayout(sends, 4, 0, 1, 4);

    connect(m_out_switch, &QPushButton::clicked, this, &TerminalPanelWidget::output_switch_clicked);
    connect(m_in_switch, &QPushButton::clicked, this, &TerminalPanelWidget::input_switch_clicked);
    connect(m_out_clear, &QPushButton::clicked, this, [this] {
        m_ctx.port_devices.outterm_text.clear();
        // Repaints at once rather than within a frame, so the emptied text shows immediately.
        refresh5(true);
    });
    connect(m_in_clear, &QPushButton::clicked, this, [this] {
        // The bytes and their kinds are cleared together before the queue field is redrawn from
        // both.
        m_ctx.port_devices.interm_queue.clear();
        m_ctx.port_devices.interm_kinds.clear();
        refresh6();
    });
    show_setup();
}

void TerminalPanelWidget::show_setup()
{
    const shell::PortDevices& d = m_ctx.port_devices;
    m_out_switch->setText(d.outterm_on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    m_out_port->setText(platform::latin1(port_caption(d.outterm_on, d.outterm_port)));
    // While the output terminal is off, its box and Clear are disabled; on the input side only
    // Clear follows the switch.
    m_out_clear->setEnabled(d.outterm_on);
    m_output->setEnabled(d.outterm_on);
    m_in_switch->setText(d.interm_on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    m_in_port->setText(platform::latin1(port_caption(d.interm_on, d.interm_port)));
    m_in_clear->setEnabled(d.interm_on);
}

// Coalesces redraws: while a timer is pending, further calls return at once, so many OUTs within
// one frame cost one append. With `now` the pending flag is bypassed; the timer still fires later,
// finds total equal to m_shown and returns.
void TerminalPanelWidget::refresh5(bool now)
{
    if (now) {
        append_output();
        return;
    }
    if (m_output_pending) return;
    m_output_pending = true;
    QTimer::singleShot(frame_ms(), this, [this] { append_output(); });
}

void TerminalPanelWidget::append_output()
{
    // Cleared first, so a refresh5 made after this point schedules a new append instead of being
    // swallowed.
    m_output_pending = false;
    const shell::OutputTail& tail = m_ctx.port_devices.outterm_text;
    if (m_shown == 0 || tail.total() < m_shown) restart_output();   // new, or cleared since
    if (tail.total() == m_shown) return;
    // Example: the tail holds 4096 bytes, 1000 were shown and the total is now 10000. The 9000 new
    // bytes exceed what is held, so the box restarts with the note and shows only the held 4096.
    if (tail.total() - m_shown > tail.size()) {   // dropped before they could be shown
        restart_output();
        add_dropped_note();
    }
    // Example: total 1200, m_shown 1000 and 4096 held give fresh = 200, taken from offset 3896 to
    // the end of the held text.
    const auto fresh =
        static_cast<std::size_t>(std::min<std::uint64_t>(tail.total() - m_shown, tail.size()));
    QTextCursor c(m_output->document());
    c.movePosition(QTextCursor::End);
    // m_line and m_columns go to output_text with each piece, so every append breaks lines at the
    // same width.
    c.insertText(
        output_text(std::string_view(tail.text()).substr(tail.size() - fresh), m_line, m_columns));
    // The next append starts after what was just shown.
    m_shown = tail.total();
    trim_output();
    // Keeps the view on the newest line after each append.
    m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
}

// Empties the box and resets the shown count, the line state and the note flag, then measures the
// column count once.
void TerminalPanelWidget::restart_output()
{
    m_output->clear();
    m_shown = 0;
    m_line = {};
    m_dropped_note = false;
    // Lines break at the box's width, fixed here: the window has a fixed size.
    const QString sample(64, QLatin1Char('M'));
    // The average advance of 64 'M's gives one cell's width.
    const qreal cell = QFontMetricsF(m_output->font()).horizontalAdvance(sample) / sample.size();
    const qreal room = m_output->viewport()->width() - 2 * m_output->document()->documentMargin();
    // Example: room 640 and cell 8 give 80 - 1 = 79 columns, clamped to 16..400; max(cell, 1)
    // keeps a zero width from dividing by zero.
    m_columns = std::clamp(static_cast<int>(room / std::max<qreal>(cell, 1)) - 1, 16, 400);
}

// The note is inserted once, as block 0; m_dropped_note tells trim_output not to count it as a
// line of output.
void TerminalPanelWidget::add_dropped_note()
{
    if (m_dropped_note) return;
    QTextCursor c(m_output->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(QStringLiteral("[Earlier output was dropped.]\n"));
    m_dropped_note = true;
}

void TerminalPanelWidget::trim_output()
{
    QTextDocument* doc = m_output->document();
    // The note, when present, is not counted as a line of output.
    const int lines = doc->blockCount() - (m_dropped_note ? 1 : 0);
    // Cut in pieces of an eighth: removing lines costs little per line kept.
    if (lines <= shown_lines + shown_lines / 8) return;
    // The note is made block 0 before cutting, so the cut always starts at block 1 and the note
    // stays.
    add_dropped_note();
    QTextCursor c(doc->findBlockByNumber(1));
    // Example: with 18433 lines (just over 16384 + 2048), the cut runs from block 1 to the start
    // of block 2050. That removes 2049 blocks and leaves blocks 2050..18433, exactly 16384 lines.
    c.setPosition(doc->findBlockByNumber(1 + lines - shown_lines).position(),
                  QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TerminalPanelWidget::refresh6()
{
    const shell::PortDevices& d = m_ctx.port_devices;
    // Redraws the queue field from the queued bytes and their kinds.
    m_queue->setText(platform::latin1(queue_display(d.interm_queue, d.interm_kinds)));
}

// Shared by both switches: `on` and `port` are the terminal's fields in the device block, and
// `off` turns that terminal off there.
void TerminalPanelWidget::switch_terminal(bool& on, int& port, void (*off)(shell::PortDevices&))
{
    if (on) {
        off(m_ctx.port_devices);
        // After a terminal is turned off, both the output box and the queue field are redrawn.
        refresh5(true);
        refresh6();
    } else {
        // Without a port prompt the answer is -1, so nothing turns on.
        const int p = ask_device_port ? ask_device_port() : -1;
        if (p < 0) return;   // stays off on port 0, nothing saved
        port = p;
        on = true;
    }
    show_setup();
    // Saved after either change, once the set-up is shown.
    if (save_device_settings) save_device_settings();
}

void TerminalPanelWidget::output_switch_clicked()
{
    shell::PortDevices& d = m_ctx.port_devices;
    switch_terminal(d.outterm_on, d.outterm_port, switch_output_off);
}

void TerminalPanelWidget::input_switch_clicked()
{
    shell::PortDevices& d = m_ctx.port_devices;
    switch_terminal(d.interm_on, d.interm_port, switch_input_off);
}

void TerminalPanelWidget::send_string()
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Enter string to be sent to the port input queue:\r\n(alphanumeric "
                       "characters)"),
        m_last_text_sent);
    // An empty answer ends the prompt and leaves the last text unchanged.
    if (answer.isEmpty()) return;
    m_last_text_sent = answer;
    // A byte is one character of the single-byte set: any other has no byte to send.
    if (std::any_of(answer.begin(), answer.end(), [](QChar c) { return c.unicode() > 0xFF; })) {
        m_ctx.notice(QStringLiteral("Only characters of the Latin-1 set can be sent."),
                     platform::MsgStyle::information);
        return;
    }
    // Queued as Latin-1 bytes marked as text; the field is redrawn afterwards.
    queue_bytes(m_ctx.port_devices, platform::latin1_bytes(answer), queued::text);
    refresh6();
}

// Shared by the hex and decimal links. `last` keeps the previous entry as bytes and is offered
// again through Latin-1. A parse that fails gives no bytes and a notice; the queue field is
// redrawn either way.
void TerminalPanelWidget::send_bytes(const char* kind_line, std::string& last, bool decimal)
{
    const QString answer =
        m_ctx.dialogs.input_box(QStringLiteral("Enter data to be sent to the port input queue:\r\n")
                                    + QString::fromLatin1(kind_line),
                                platform::latin1(last));
    if (answer.isEmpty()) return;
    last = platform::latin1_bytes(answer);
    const std::optional<std::string> bytes =
        decimal ? parse_dec_bytes(last) : parse_hex_bytes(last);
    if (bytes) queue_bytes(m_ctx.port_devices, *bytes, decimal ? queued::dec : queued::hex);
    else m_ctx.notice(QStringLiteral("Incorrect input!"), platform::MsgStyle::information);
    refresh6();
}

void TerminalPanelWidget::send_hex_bytes()
{
    send_bytes("(comma-separated hex bytes)", m_last_hex_sent, false);
}

void TerminalPanelWidget::send_dec_bytes()
{
    send_bytes("(comma-separated decimal bytes)", m_last_dec_sent, true);
}

bool TerminalPanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the queue field moves focus to the input switch and is swallowed, so the field
    // never takes it.
    if (event->type() == QEvent::MouseButtonPress && watched == m_queue) {
        m_in_switch->setFocus();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The links act on release; their presses, and events on any other widget, go on to
        // QWidget.
        if (watched == m_send_string) send_string();
        else if (watched == m_send_hex) send_hex_bytes();
        else if (watched == m_send_dec) send_dec_bytes();
        else return QWidget::eventFilter(watched, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Three colour rows: captions and port labels in value colours, the queue field in title colours,
// the links in marker colours.
shell::ThemeRows TerminalPanelWidget::theme_rows() const
{
    using look::ThemeColor;
    return {{{m_captions[0], m_captions[1], m_out_port, m_in_port},
             ThemeColor::value_back,
             ThemeColor::value_fore},
            {{m_queue}, ThemeColor::title_back, ThemeColor::title_fore},
            {{m_send_string, m_send_hex, m_send_dec},
             ThemeColor::marker_back,
             ThemeColor::marker_fore}};
}

}   // namespace views
