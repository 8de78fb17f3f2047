/*
 * Shows a dialog with four sliders that set the scale percent of the main window, other windows,
 * message dialogs and the dialog itself, each starting from the saved settings. Slider values are
 * snapped through slider_percent and shown beside each slider. Apply saves the first three and
 * calls the rescale targets. The dialog's own scale is saved and applied when its slider is
 * released or on OK. There is no cancel: Escape is ignored, and closing runs OK.
 */
#include "services/themes/resize_windows_dialog.h"

#include "look/scaling_model.h"
#include "shell/app_context.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_look.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cmath>

namespace services {

namespace {
// Ordered like the captions, sliders and value labels, so index i of each refers to the same
// group.
constexpr std::array<look::ScaleGroup, 4> groups = {
    look::ScaleGroup::main, look::ScaleGroup::windows, look::ScaleGroup::dialogs,
    look::ScaleGroup::resize_dialog};
}   // namespace

ResizeWindowsDialog::ResizeWindowsDialog(shell::AppContext& ctx, Targets targets, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_targets(std::move(targets)), m_look(*this, ctx)
{
    setWindowTitle(QStringLiteral("Resize Windows"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // Index 3 is this dialog.
    const char* captions[] = {"Main Simulator Window", "Memory Editor Window",
                              "Info Message Frames", "Me"};
    const char* tips[] = {
        "",
        "Including windows: Memory Editor 2, Memory Editor 3, I/O Ports Editor, Peripheral "
        "Devices, HEX Value Entry Dialog, ASCII Keyboard, IN Instruction Entry Dialog...",
        "Including: Pop-up Info Message Boxes, Input Boxes...", "This window..."};
    auto* grid = new QGridLayout(this);
    // The dialog's size follows the layout's size hint, so it grows and shrinks as its own scale
    // changes the fonts.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    QFont nine = font();
    nine.setPointSizeF(9);
    for (std::size_t i = 0; i < 4; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), this);
        caption->setWordWrap(true);
        caption->setFont(nine);
        caption->setToolTip(QString::fromLatin1(tips[i]));
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(look::scale_min_percent, look::scale_max_percent);
        slider->setSingleStep(1);
        slider->setPageStep(look::scale_step_percent);
        // The filter acts on mouse releases.
        slider->installEventFilter(this);
        auto* value = new QLabel(QStringLiteral("100%"), this);
        value->setFont(nine);
        value->setAlignment(Qt::AlignCenter);
        m_captions[i] = caption;
        m_sliders[i] = slider;
        m_values[i] = value;
        // i is captured by value, so each slider reports its own index.
        connect(slider, &QSlider::valueChanged, this, [this, i](int v) { slider_moved(i, v); });
    }
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    // Rows 0 to 2 span the caption over three columns; row 3 packs this dialog's controls into
    // columns 0 to 2 and puts the buttons in columns 4 and 5.
    for (int row = 0; row < 3; ++row) {
        const auto i = static_cast<std::size_t>(row);
        grid->addWidget(m_captions[i], row, 0, 1, 3);
        grid->addWidget(m_sliders[i], row, 3, 1, 2);
        grid->addWidget(m_values[i], row, 5);
    }
    grid->addWidget(m_captions[3], 3, 0, Qt::AlignRight);
    grid->addWidget(m_sliders[3], 3, 1);
    grid->addWidget(m_values[3], 3, 2);
    grid->addWidget(m_apply, 3, 4);
    grid->addWidget(m_ok, 3, 5);
    // Widths from the fonts, so that the dialog's own factor widens them with the text.
    for (QLabel* v : m_values)
        shell::size_by_font(v, [](const QFontMetrics& fm) {
            // Wide enough for "200%" plus one average character.
            return QSize(fm.horizontalAdvance(QStringLiteral("200%")) + fm.averageCharWidth(), 0);
        });
    for (std::size_t i = 0; i < 3; ++i)
        shell::size_by_font(m_captions[i], [](const QFontMetrics& fm) {
            return QSize(fm.horizontalAdvance(QStringLiteral("Main Simulator Window")), 0);
        });
    for (QSlider* slider : m_sliders)
        shell::size_by_font(slider, [](const QFontMetrics& fm) {
            return QSize(14 * fm.averageCharWidth(), 0);   // 1215 twips
        });
    // The desktop's least button width is in pixels, which would not grow.
    for (QPushButton* b : {m_apply, m_ok})
        shell::size_by_font(
            b, [](const QFontMetrics& fm) { return QSize(13 * fm.averageCharWidth(), 0); });
    connect(m_apply, &QPushButton::clicked, this, &ResizeWindowsDialog::apply);
    connect(m_ok, &QPushButton::clicked, this, &ResizeWindowsDialog::ok);

    using look::ThemeColor;
    m_look.set_theme({{{this}, look::ThemeColor::back, std::nullopt},
                      {{m_captions.begin(), m_captions.end()},
                       look::ThemeColor::title_back,
                       look::ThemeColor::title_fore},
                      {{m_values.begin(), m_values.end()},
                       look::ThemeColor::value_back,
                       look::ThemeColor::value_fore}});
    // The scale group is set before the main font and the scale are applied, and the theme is
    // applied last.
    m_look.set_scale(look::ScaleGroup::resize_dialog, look::ScaleMode::small_caption);
    m_look.apply_main_font();
    m_look.apply_scale();
    m_look.settheme();
    const look::ScaleFactors f = look::read_scale_factors(m_ctx.settings);
    // Each setValue passes through slider_moved and is snapped there.
    for (std::size_t i = 0; i < 4; ++i) m_sliders[i]->setValue(f.percent(groups[i]));
    // Covers sliders whose saved value equals their initial value, which emit no change signal.
    show_scale_values();
    shell::centre_window(this);
    shell::set_topmost(this);
}

void ResizeWindowsDialog::slider_moved(std::size_t index, int value)
{
    // When the kept value differs, setting it re-enters this method, which then shows the values;
    // the outer call stops here.
    const int kept = look::slider_percent(value);
    if (kept != value) {
        m_sliders[index]->setValue(kept);   // comes back here with the step
        return;
    }
    show_scale_values();
}

void ResizeWindowsDialog::show_scale_values()
{
    for (std::size_t i = 0; i < 4; ++i)
        m_values[i]->setText(QString::number(m_sliders[i]->value()) + QLatin1Char('%'));
}

void ResizeWindowsDialog::apply_scale_x()
{
    // Only this dialog's group is saved and reapplied here.
    look::save_scale_percent(m_ctx.settings, look::ScaleGroup::resize_dialog,
                             m_sliders[3]->value());
    m_look.apply_scale();
    m_ok->setFocus();
}

void ResizeWindowsDialog::apply()
{
    // Each group is saved before its rescale callback runs; the dialogs group has no callback and
    // is only saved.
    look::save_scale_percent(m_ctx.settings, look::ScaleGroup::main, m_sliders[0]->value());
    if (m_targets.rescale_main) m_targets.rescale_main();
    look::save_scale_percent(m_ctx.settings, look::ScaleGroup::windows, m_sliders[1]->value());
    if (m_targets.rescale_windows) m_targets.rescale_windows();
    look::save_scale_percent(m_ctx.settings, look::ScaleGroup::dialogs, m_sliders[2]->value());
    m_ok->setFocus();
    // Raised so it stays above the windows that were just rescaled.
    raise();
}

void ResizeWindowsDialog::ok()
{
    // Saves the first three groups, then applies the dialog's own scale, then closes as accepted.
    apply();
    apply_scale_x();
    accept();
}

bool ResizeWindowsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Releasing this dialog's own slider rescales the dialog at once, and the others only move
        // focus to OK. The base filter still passes the release on to the slider.
        if (watched == m_sliders[3]) apply_scale_x();
        else if (std::find(m_sliders.begin(), m_sliders.end(), watched) != m_sliders.end())
            m_ok->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void ResizeWindowsDialog::keyPressEvent(QKeyEvent* event)
{
    // No Cancel: every way out is "OK".
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void ResizeWindowsDialog::closeEvent(QCloseEvent* event)
{
    // A close that is not yet accepted is refused and turned into OK, whose accept closes the
    // dialog with every value saved.
    if (result() != QDialog::Accepted) {
        event->ignore();
        ok();
        return;
    }
    QDialog::closeEvent(event);
}

}   // namespace services
