/*
 * Shows a modal list of up to max_options boxed labels under one or two centred title lines, and
 * writes the user's pick straight into the caller's OptionChoice, which it holds by reference. The
 * constructor creates every widget first. build_option_list then normalises the texts, sets m_last
 * and lays everything out. mark_selected_option paints the chosen row. Clicks, double clicks and
 * Page Up/Down all go through choose, which updates index and text and repaints. The overridden
 * reject clears both. select_option is the one-call entry that centres the dialog and runs it.
 */
#include "shell/boxes/select_option_dialog.h"

#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace shell {

SelectOptionDialog::SelectOptionDialog(OptionChoice& choice, QWidget* parent,
                                       const AppContext* look)
    : QDialog(parent), m_choice(choice)
{
    setWindowTitle(QStringLiteral("Select Option"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool);
    setModal(true);
    if (look) {
        // Without a context m_look stays empty and m_scale stays 1.0, so px converts twips
        // unscaled and the plain palette path of mark_selected_option is used.
        m_look.emplace(*this, *look);
        m_look->set_scale(look::ScaleGroup::dialogs, look::ScaleMode::small_caption);
        m_look->apply_main_font();
        // The two bounds are computed by px before m_scale is assigned, so they are taken at scale
        // 1.0.
        m_scale = m_look->apply_font_scale({px(2400), px(6200)});
    }
    m_title1 = new QLabel(this);
    m_title2 = new QLabel(this);
    for (QLabel* t : {m_title1, m_title2}) t->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < max_options; ++i) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        // Routes mouse presses and double clicks on each option label to eventFilter, which maps
        // the label back to its index.
        l->installEventFilter(this);
        m_options[static_cast<std::size_t>(i)] = l;
    }
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_select = new QPushButton(QStringLiteral("Select"), this);
    m_select->setDefault(true);
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    // Goes to the override rather than QDialog::reject, so Cancel also sets index to -1 and clears
    // text.
    connect(m_cancel, &QPushButton::clicked, this, &SelectOptionDialog::reject);
    // Must run before the theme and the marking: it fixes m_last, pads texts to max_options and
    // sets the labels' texts and geometry.
    build_option_list();
    if (m_look) {
        using look::ThemeColor;
        m_look->set_theme({{{this}, ThemeColor::back, std::nullopt},
                           {{m_title1, m_title2}, ThemeColor::frame_back, ThemeColor::frame_fore}});
        m_look->settheme();
    }
    mark_selected_option();
}

int SelectOptionDialog::px(int twips) const
{
    return static_cast<int>(std::lround(twips * m_scale / twips_per_pixel));
}

void SelectOptionDialog::build_option_list()
{
    // An empty list gives -1, clamped to 0, so one empty row still shows; more than 21 texts give
    // 20.
    m_last = std::clamp(static_cast<int>(m_choice.texts.size()) - 1, 0, max_options - 1);
    // Changes the caller's vector: texts past 21 are dropped and shorter lists are padded with
    // empty strings.
    m_choice.texts.resize(static_cast<std::size_t>(max_options));
    for (std::size_t i = static_cast<std::size_t>(m_last) + 1; i < m_choice.texts.size(); ++i)
        m_choice.texts[i].clear();
    // Presets text from the preselected index. An index outside 0..m_last leaves text empty but
    // index unchanged.
    m_choice.text = m_choice.index < 0 || m_choice.index > m_last
                        ? QString()
                        : m_choice.texts[static_cast<std::size_t>(m_choice.index)];
    m_title1->setText(m_choice.title1);
    m_title2->setText(m_choice.title2);

    // Rows from the font, the gaps and paddings of the design kept in pixels.
    const QFontMetrics fm(font());
    const int row = fm.height() + 4;
    // An empty second title takes no height, so everything below it moves up by one line.
    const int title2_height = m_choice.title2.isEmpty() ? 0 : fm.height() + 2;
    m_title2->setVisible(!m_choice.title2.isEmpty());
    int width = 0;
    // The common width is the widest of all option and title texts plus px(300) of padding, and is
    // never less than px(2235).
    auto widen = [&](const QString& t) {
        if (width < fm.horizontalAdvance(t) + px(300)) width = fm.horizontalAdvance(t) + px(300);
    };
    for (const QString& t : m_choice.texts) widen(t);
    widen(m_choice.title1);
    widen(m_choice.title2);
    width = std::max(width, px(2235));
    m_width = width;

    const int left = px(60);
    m_title1->setGeometry(left, px(60), width, fm.height() + 2);
    m_title2->setGeometry(left, m_title1->geometry().bottom() + 1, width, title2_height);
    // Built from the title heights rather than from m_title2's geometry, so it holds whether or
    // not the second title is shown.
    const int list_top = px(60) + fm.height() + 2 + title2_height + px(105);
    for (int i = 0; i < max_options; ++i) {
        QLabel* l = m_options[static_cast<std::size_t>(i)];
        l->setText(m_choice.texts[static_cast<std::size_t>(i)]);
        // Each row starts row - 1 below the last, so neighbouring box frames share one pixel line.
        // With row = 20 the tops are at 0, 19, 38 and so on.
        l->setGeometry(left, list_top + i * (row - 1), width, row);
        l->setVisible(i <= m_last);
    }
    const QSize button(std::max(px(1035), m_select->sizeHint().width()),
                       std::max(px(315), m_select->sizeHint().height()));
    // Placed relative to the last visible option's top, so the buttons follow the list's length.
    const int buttons_top = m_options[static_cast<std::size_t>(m_last)]->y() + px(360);
    // Select's right edge lines up with the list's. Cancel sits px(45) to its left and has the
    // same size.
    m_select->setGeometry(left + width - button.width(), buttons_top, button.width(),
                          button.height());
    m_cancel->setGeometry(m_select->x() - button.width() - px(45), buttons_top, button.width(),
                          button.height());
    setFixedSize(width + px(210) - px(60), buttons_top + button.height() + px(120));
}

void SelectOptionDialog::mark_selected_option()
{
    if (m_look) {
        using look::ThemeColor;
        ThemeRows rows{{{}, ThemeColor::value_back, ThemeColor::value_fore},
                       {{}, ThemeColor::option_back, ThemeColor::option_fore}};
        // rows[1] collects only the option whose index matches the choice and rows[0] all the
        // others. With index -1 every option is painted as a plain value.
        for (int i = 0; i < max_options; ++i)
            rows[i == m_choice.index ? 1 : 0].controls.push_back(
                m_options[static_cast<std::size_t>(i)]);
        m_look->paint(rows);
        return;
    }
    for (int i = 0; i < max_options; ++i) {
        QLabel* l = m_options[static_cast<std::size_t>(i)];
        // Each label starts from the dialog's palette, taking its highlight colours when chosen
        // and its base colours otherwise.
        QPalette p = palette();
        if (i == m_choice.index) {
            p.setColor(QPalette::Window, p.color(QPalette::Highlight));
            p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
        } else {
            p.setColor(QPalette::Window, p.color(QPalette::Base));
            p.setColor(QPalette::WindowText, p.color(QPalette::Text));
        }
        l->setPalette(p);
    }
}

void SelectOptionDialog::choose(int i)
{
    m_choice.index = i;
    // The label's text is texts[i], so text always matches what the user saw.
    m_choice.text = m_options[static_cast<std::size_t>(i)]->text();
    mark_selected_option();
}

void SelectOptionDialog::reject()
{
    m_choice.index = -1;
    m_choice.text.clear();
    QDialog::reject();
}

void SelectOptionDialog::keyReleaseEvent(QKeyEvent* event)
{
    // Acts on key release. From index -1 both Page Up and Page Down land on 0, since max(-2, 0) =
    // 0 and min(0, m_last) = 0.
    if (event->key() == Qt::Key_PageUp) choose(std::max(m_choice.index - 1, 0));
    else if (event->key() == Qt::Key_PageDown) choose(std::min(m_choice.index + 1, m_last));
    else QDialog::keyReleaseEvent(event);
}

bool SelectOptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only the option labels are handled here; every other watched object, and any other event
    // type on a label, falls through to QDialog.
    const auto it = std::find(m_options.begin(), m_options.end(), watched);
    if (it != m_options.end()) {
        const int i = static_cast<int>(it - m_options.begin());
        if (event->type() == QEvent::MouseButtonPress) {
            choose(i);
            // Consuming the press keeps the label from processing it further.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            choose(i);
            // A double click chooses and then accepts, the same as pressing Select.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectOptionDialog::select_option(OptionChoice& choice, QWidget* parent,
                                       const AppContext* look)
{
    // The dialog lives on the stack for the modal run. exec's result is not used because the
    // OptionChoice carries the outcome.
    SelectOptionDialog dialog(choice, parent, look);
    centre_window(&dialog);
    dialog.exec();
}

}   // namespace shell
