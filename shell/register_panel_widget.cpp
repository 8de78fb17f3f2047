/*
 * Builds the register panel as a set of labels kept in m_values by name, and the same names become
 * the labels' objectNames so clicks can be traced back to a register. show_machine writes the
 * machine's state into those labels through set, which skips unchanged text. A mouse press on an
 * editable value label emits value_clicked; open_edit_box then lays the single QLineEdit over that
 * label, and Enter emits edit_committed with the label and the typed text, leaving the write to
 * the machine to whoever receives the signal. place_registers rebuilds the two register grids for
 * the chosen arrangement, and AnyMouseButton lets RESET be pressed with any mouse button.
 */
#include "shell/register_panel_widget.h"

#include "core/hex_text.h"
#include "core/machine.h"
#include "disasm/step_text.h"
#include "shell/register_edit.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {
QString hex2(int v)
{
    return QString::fromStdString(core::hex2(v));
}
QString hex4(int v)
{
    return QString::fromStdString(core::hex4(v));
}
}   // namespace

namespace {
// How many characters a value label holds; its size follows its font.
constexpr const char* value_chars = "value_chars";

// Width is the advance of that many '0' characters plus 12 pixels and height the font height plus
// 6, so a two-character label fits "00" with room for its frame; eventFilter calls this again on
// each font change.
void fit_value(QLabel* label)
{
    const QFontMetrics fm(label->font());
    const int chars = label->property(value_chars).toInt();
    label->setFixedSize(fm.horizontalAdvance(QString(chars, '0')) + 12, fm.height() + 6);
}
}   // namespace

// The name is both the m_values key and the objectName, which eventFilter reads on a click; a
// repeated name replaces the earlier map entry.
QLabel* RegisterPanelWidget::add_value(const QString& name, int width_chars)
{
    auto* label = new QLabel(QStringLiteral("-"), this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    label->setFont(mono);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty(value_chars, width_chars);
    fit_value(label);
    label->setObjectName(name);
    m_values[name] = label;
    return label;
}

// Returns nullptr for a name never passed to add_value.
QLabel* RegisterPanelWidget::value(const QString& name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second;
}

// keys must be at least as long as names. With arranged, each name and value goes into the frame's
// seven-slot arrays (at() throws past seven) and place_registers positions them; without it, each
// register gets one fixed row.
QGroupBox* RegisterPanelWidget::register_frame(const QString& caption, const QStringList& names,
                                               const QStringList& keys, int digits,
                                               RegisterFrame* arranged)
{
    auto* box = new QGroupBox(caption, this);
    m_frames.push_back(box);
    auto* grid = new QGridLayout(box);
    grid->setAlignment(Qt::AlignTop);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < names.size(); ++i) {
        auto* name = new QLabel(names[i], box);
        m_names.push_back(name);
        QLabel* value = add_value(keys[i], digits);
        if (arranged) {
            arranged->names.at(static_cast<std::size_t>(i)) = name;
            arranged->values.at(static_cast<std::size_t>(i)) = value;
            continue;
        }
        grid->addWidget(name, i, 0, Qt::AlignRight);
        grid->addWidget(value, i, 1);
    }
    if (arranged) {
        arranged->grid = grid;
        place_registers(*arranged);
    }
    return box;
}

// Every widget is first taken out of the grid, so calling this again for another arrangement
// leaves no cell holding two widgets.
void RegisterPanelWidget::place_registers(RegisterFrame& frame) const
{
    for (std::size_t i = 0; i < frame.names.size(); ++i) {
        frame.grid->removeWidget(frame.names[i]);
        frame.grid->removeWidget(frame.values[i]);
    }
    // A keeps its place in both arrangements: name, then value, on the first row.
    frame.grid->addWidget(frame.names[0], 0, 0, Qt::AlignRight);
    frame.grid->addWidget(frame.values[0], 0, 1);
    for (std::size_t i = 1; i < frame.names.size(); ++i) {
        const int k = static_cast<int>(i);
        if (m_arrangement == RegisterArrangement::two_a_row) {
            // In two_a_row, B (k = 1) gets row 1, column 0 and C (k = 2) row 1, column 1, with
            // their values on row 2; D and E take rows 3 and 4, and L (k = 6) lands at row 5,
            // column 1.
            const int row = 1 + 2 * ((k - 1) / 2), column = (k - 1) % 2;
            frame.grid->addWidget(frame.names[i], row, column, Qt::AlignCenter);
            frame.grid->addWidget(frame.values[i], row + 1, column);
        } else {
            frame.grid->addWidget(frame.names[i], k, 0, Qt::AlignRight);
            frame.grid->addWidget(frame.values[i], k, 1);
        }
    }
    // Makes the grid recompute its geometry for the moved widgets.
    frame.grid->invalidate();
}

void RegisterPanelWidget::arrange_registers(RegisterArrangement arrangement)
{
    m_arrangement = arrangement;
    // The box was placed over a label's old position, so it is closed before the labels move.
    close_edit_box();
    place_registers(m_main);
    place_registers(m_alternate);
    if (layout()) layout()->activate();
}

void RegisterPanelWidget::open_edit_box(const QString& label)
{
    QLabel* target = value(label);
    const int length = register_edit_length(label.toStdString());
    // Labels with edit length 0, such as the counters and instruction texts, never open the box.
    if (!target || length == 0) return;
    m_edited = label;
    m_edit->setMaxLength(length);
    m_edit->clear();
    // Mapped into panel coordinates because the box is a child of the panel, not of the label;
    // raise keeps it above the label it covers.
    const QRect r(target->mapTo(this, QPoint(0, 0)), target->size());
    m_edit->setGeometry(r);
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus(Qt::MouseFocusReason);
}

void RegisterPanelWidget::close_edit_box()
{
    // Returns early when the box is not yet made or is already hidden, so a second call after a
    // focus-out does nothing.
    if (!m_edit || m_edit->isHidden()) return;
    m_edit->hide();
    m_edit->clear();
}

bool RegisterPanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only value labels carry the value_chars property; returning false lets the label handle the
    // font change too.
    if (event->type() == QEvent::FontChange && watched->property(value_chars).isValid()) {
        fit_value(static_cast<QLabel*>(watched));   // the window was scaled
        return false;
    }
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut) {
            close_edit_box();   // the edit is dropped
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool separator =
                key->key() == Qt::Key_Comma && key->modifiers().testFlag(Qt::KeypadModifier);
            if (key->key() == Qt::Key_Escape) {
                close_edit_box();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || separator) {
                // Label and text are copied first because closing the box clears its text.
                const QString label = m_edited, text = m_edit->text();
                m_edit->clearFocus();
                close_edit_box();
                emit edit_committed(label, text);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* label = qobject_cast<QLabel*>(watched);
        const QString name = label ? label->objectName() : QString();
        // Name and bit labels have no objectName and so fall to the close below, as do
        // non-editable values.
        if (!name.isEmpty() && register_edit_length(name.toStdString()) > 0) {
            emit value_clicked(name);
            return true;
        }
        close_edit_box();   // any other part of the panel
    }
    return QWidget::eventFilter(watched, event);
}

QGroupBox* RegisterPanelWidget::flag_frame(const QString& caption, const QString& prefix,
                                           bool alternate)
{
    // These keys follow the same order as flag_letters, so row i shows bit 7 - i and "qf" + "s"
    // names bit 7.
    static const char* names[] = {"S", "Z", "Y", "H", "X", "P/V", "N", "C"};
    static const char* keys[] = {"s", "z", "y", "h", "x", "p", "n", "c"};
    auto* box = new QGroupBox(caption, this);
    m_frames.push_back(box);
    auto* grid = new QGridLayout(box);
    grid->setAlignment(Qt::AlignTop);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < 8; ++i) {
        auto* bit = new QLabel(QString::number(7 - i), box);
        bit->setEnabled(false);
        m_bits.push_back(bit);
        grid->addWidget(bit, i, 0);
        auto* name = new QLabel(QString::fromLatin1(names[i]) + (alternate ? "'" : ""), box);
        m_names.push_back(name);
        // The X and Y names are kept apart so theme_rows can give them their own colours.
        if (keys[i][0] == 'x' || keys[i][0] == 'y') m_xy_names.push_back(name);
        grid->addWidget(name, i, 1, Qt::AlignRight);
        grid->addWidget(add_value(prefix + QLatin1String(keys[i]), 1), i, 2);
    }
    return box;
}

RegisterPanelWidget::RegisterPanelWidget(QWidget* parent) : QWidget(parent)
{
    auto* top = new QVBoxLayout(this);

    auto* texts = new QGridLayout;
    auto name = [this](const char* text) {
        m_names.push_back(new QLabel(QString::fromLatin1(text), this));
        return m_names.back();
    };
    texts->addWidget(name("Last instruction"), 0, 0);
    texts->addWidget(add_value(QStringLiteral("qinstrukcija"), 16), 0, 1);
    texts->addWidget(name("Next"), 0, 2, Qt::AlignRight);
    texts->addWidget(add_value(QStringLiteral("qinstrukcijanext"), 16), 0, 3);
    texts->addWidget(name("Instructions counter"), 1, 0);
    texts->addWidget(add_value(QStringLiteral("qinst"), 12), 1, 1);
    texts->addWidget(name("Clock cycles counter"), 1, 2);
    texts->addWidget(add_value(QStringLiteral("qtaktvreme"), 12), 1, 3);
    top->addLayout(texts);

    auto* frames = new QHBoxLayout;
    const QStringList eight = {"A", "B", "C", "D", "E", "H", "L"};
    frames->addWidget(register_frame(QStringLiteral(" Main registers "), eight,
                                     {"qa", "qb", "qc", "qd", "qe", "qh", "ql"}, 2, &m_main),
                      0, Qt::AlignTop);
    frames->addWidget(flag_frame(QStringLiteral(" Main F register "), QStringLiteral("qf"), false),
                      0, Qt::AlignTop);
    frames->addWidget(
        register_frame(QStringLiteral(" Alternate registers "),
                       {"A'", "B'", "C'", "D'", "E'", "H'", "L'"},
                       {"qqa", "qqb", "qqc", "qqd", "qqe", "qqh", "qql"}, 2, &m_alternate),
        0, Qt::AlignTop);
    frames->addWidget(flag_frame(QStringLiteral(" Alternate F reg. "), QStringLiteral("qqf"), true),
                      0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->addWidget(register_frame(QStringLiteral(" 16-bit registers "), {"IX", "IY", "SP", "PC"},
                                    {"qix", "qiy", "qsp", "qpc"}, 4));
    right->addWidget(
        register_frame(QStringLiteral(" Special registers "), {"I", "R"}, {"qi", "qr"}, 2));
    auto* interrupts = new QGroupBox(QStringLiteral(" Interrupt control "), this);
    m_frames.push_back(interrupts);
    auto* ig = new QGridLayout(interrupts);
    const char* flags[] = {"IFF1", "IFF2", "IM"};
    const char* keys[] = {"qiff1", "qiff2", "qimode"};
    for (int i = 0; i < 3; ++i) {
        m_names.push_back(new QLabel(QString::fromLatin1(flags[i]), interrupts));
        ig->addWidget(m_names.back(), i, 0, Qt::AlignRight);
        ig->addWidget(add_value(QString::fromLatin1(keys[i]), 1), i, 1);
    }
    m_nmi = new QPushButton(QStringLiteral("&NMI"), interrupts);
    m_int = new QPushButton(QStringLiteral("&INT"), interrupts);
    m_reset = new AnyMouseButton(QStringLiteral("RESET"), interrupts);
    ig->addWidget(m_nmi, 0, 2);
    ig->addWidget(m_int, 1, 2);
    ig->addWidget(m_reset, 2, 2);
    // All three interrupt buttons start disabled; enabling them is left to other code.
    for (QPushButton* b : {m_nmi, m_int, m_reset}) b->setEnabled(false);
    right->addWidget(interrupts);
    right->addStretch();
    frames->addLayout(right);
    top->addLayout(frames);
    top->addStretch();

    m_edit = new QLineEdit(this);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->hide();
    m_edit->installEventFilter(this);
    // Clicks anywhere in the panel: a value label opens the box, the rest closes it.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_edit && !qobject_cast<QPushButton*>(w)) w->installEventFilter(this);
}

ThemeRows RegisterPanelWidget::theme_rows() const
{
    using look::ThemeColor;
    std::vector<QWidget*> values;
    for (const auto& [key, label] : m_values) values.push_back(label);
    // These four flag values also appear in values, listed again with the marker colours.
    const std::vector<QWidget*> xy_values = {
        value(QStringLiteral("qfy")), value(QStringLiteral("qfx")), value(QStringLiteral("qqfy")),
        value(QStringLiteral("qqfx"))};
    return {
        {{m_frames.begin(), m_frames.end()}, ThemeColor::frame_back, ThemeColor::frame_fore},
        {{m_bits.begin(), m_bits.end()}, ThemeColor::frame_back, ThemeColor::frame_fore},
        {{m_names.begin(), m_names.end()}, ThemeColor::control_back, ThemeColor::control_fore},
        {values, ThemeColor::value_back, ThemeColor::value_fore},
        {{m_xy_names.begin(), m_xy_names.end()},
         ThemeColor::pointer_back,
         ThemeColor::pointer_fore},
        {xy_values, ThemeColor::marker_back, ThemeColor::marker_fore},
    };
}

void RegisterPanelWidget::set_frame_borders(bool on)
{
    // A flat group box draws no frame border.
    for (QGroupBox* f : m_frames) f->setFlat(!on);
}

void AnyMouseButton::forward_as_left(QMouseEvent* e, Qt::MouseButton button)
{
    Qt::MouseButtons held = e->buttons();
    // While a press is held, that button's bit is swapped for the left one: a right press gives
    // held = Right, then (Right & ~Right) | Left = Left.
    if (m_holding != Qt::NoButton) held = (held & ~m_holding) | Qt::LeftButton;
    // On release the left bit is cleared, so the forwarded event shows no button still down.
    if (e->type() == QEvent::MouseButtonRelease) held &= ~Qt::LeftButton;
    QMouseEvent left(e->type(), e->position(), e->scenePosition(), e->globalPosition(), button,
                     held, e->modifiers());
    switch (e->type()) {
    case QEvent::MouseButtonPress: QPushButton::mousePressEvent(&left); break;
    case QEvent::MouseButtonRelease: QPushButton::mouseReleaseEvent(&left); break;
    default: QPushButton::mouseMoveEvent(&left); break;
    }
    // Copies the base handler's acceptance back to the real event.
    e->setAccepted(left.isAccepted());
}

void AnyMouseButton::mousePressEvent(QMouseEvent* e)
{
    // A second button pressed during a hold is accepted and dropped, so the first press alone
    // drives the button.
    if (m_holding != Qt::NoButton) {   // a second button while one holds it down
        e->accept();
        return;
    }
    m_holding = e->button();
    forward_as_left(e, Qt::LeftButton);
}

void AnyMouseButton::mouseReleaseEvent(QMouseEvent* e)
{
    // A release of any button other than the one that started the press is swallowed.
    if (e->button() != m_holding) {
        e->accept();
        return;
    }
    forward_as_left(e, Qt::LeftButton);
    // Cleared only after forwarding, so forward_as_left still sees the held button when building
    // the release.
    m_holding = Qt::NoButton;
}

void AnyMouseButton::mouseMoveEvent(QMouseEvent* e)
{
    // Move events carry no single button, hence NoButton.
    forward_as_left(e, Qt::NoButton);
}

void RegisterPanelWidget::set(const char* name, const QString& text)
{
    // at() throws std::out_of_range for a name never added, so every name passed here must come
    // from add_value.
    QLabel* l = m_values.at(QString::fromLatin1(name));
    if (l->text() != text) l->setText(text);   // unchanged labels cost nothing
}

void RegisterPanelWidget::show_machine(const core::Machine& m)
{
    set("qinstrukcija", QString::fromStdString(disasm::last_instruction(m)));
    set("qinstrukcijanext", QString::fromStdString(disasm::next_instruction(m)));
    set("qinst", QString::number(m.instruction_count));
    set("qtaktvreme", QString::number(m.clock_cycles));
    set("qa", hex2(m.reg_a)), set("qb", hex2(m.reg_b)), set("qc", hex2(m.reg_c));
    set("qd", hex2(m.reg_d)), set("qe", hex2(m.reg_e)), set("qh", hex2(m.reg_h));
    set("ql", hex2(m.reg_l));
    static const char* main_flags[] = {"qfs", "qfz", "qfy", "qfh", "qfx", "qfp", "qfn", "qfc"};
    static const char* alt_flags[] = {"qqfs", "qqfz", "qqfy", "qqfh",
                                      "qqfx", "qqfp", "qqfn", "qqfc"};
    // Row i shows bit 7 - i; with f = 0x41, "qfz" (i = 1) shows (0x41 >> 6) & 1 = 1 and "qfc" (i =
    // 7) shows 1.
    for (int i = 0; i < 8; ++i) set(main_flags[i], QString::number((m.f >> (7 - i)) & 1));
    set("qqa", hex2(m.alt_a)), set("qqb", hex2(m.alt_b)), set("qqc", hex2(m.alt_c));
    set("qqd", hex2(m.alt_d)), set("qqe", hex2(m.alt_e)), set("qqh", hex2(m.alt_h));
    set("qql", hex2(m.alt_l));
    for (int i = 0; i < 8; ++i) set(alt_flags[i], QString::number((m.alt_f >> (7 - i)) & 1));
    set("qix", hex4(m.reg_ix)), set("qiy", hex4(m.reg_iy));
    set("qsp", hex4(m.reg_sp)), set("qpc", hex4(m.reg_pc));
    set("qi", hex2(m.reg_i)), set("qr", hex2(m.reg_r));
    set("qiff1", QString::number(m.iff1 ? 1 : 0));
    set("qiff2", QString::number(m.iff2 ? 1 : 0));
    set("qimode", QString::number(m.int_mode, 16).toUpper());
}

}   // namespace shell
