#include "shell/windows/window_look.h"

#include "platform/settings_store.h"
#include "shell/app_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <cmath>
#include <vector>

namespace shell {

namespace {

QColor to_color(look::Rgb rgb)
{
    return QColor::fromRgb(rgb);
}

// The point size a control had at 100 %, kept on the control itself so that a
// control made after the window was first scaled is recorded at its first scaling.
constexpr const char* design_point_size = "corvantis_design_point_size";

double design_size(QWidget* w)
{
    QVariant design = w->property(design_point_size);
    if (!design.isValid()) {
        design = w->font().pointSizeF();
        w->setProperty(design_point_size, design);
    }
    return design.toDouble();
}

void scale_font(QWidget* w, double factor)
{
    QFont f = w->font();
    f.setPointSizeF(design_size(w) * factor);
    w->setFont(f);
}

// Not adjustSize: that holds a window to two thirds of the screen, and only the
// screen limit of the scaling may hold a scaled window.
QSize natural_size(QWidget& w, QSize otherwise)
{
    if (!w.layout()) return otherwise;
    // Nested layouts learn of new fonts through posted requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    w.layout()->activate();
    return w.sizeHint();
}

}   // namespace

std::pair<QPalette::ColorRole, QPalette::ColorRole> theme_roles(const QWidget* control)
{
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control)
        || qobject_cast<const QPlainTextEdit*>(control)
        || qobject_cast<const QAbstractItemView*>(control)
        || qobject_cast<const QAbstractSpinBox*>(control)
        || qobject_cast<const QComboBox*>(control))
        return {QPalette::Base, QPalette::Text};
    return {QPalette::Window, QPalette::WindowText};
}

void paint_theme(const ThemeRows& rows, const look::ThemeState& theme)
{
    for (const ThemeRow& row : rows) {
        const QColor back = to_color(theme.color(row.back));
        const std::optional<QColor> fore =
            row.fore ? std::optional(to_color(theme.color(*row.fore))) : std::nullopt;
        for (QWidget* w : row.controls) {
            if (!w) continue;
            const auto [back_role, fore_role] = row.roles ? *row.roles : theme_roles(w);
            QPalette p = w->palette();
            p.setColor(back_role, back);
            if (fore) {
                p.setColor(fore_role, *fore);
                // Group box titles are drawn in the text colour.
                if (fore_role == QPalette::WindowText) p.setColor(QPalette::Text, *fore);
            }
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
                // Check boxes fill their background in the button colour; a combo box
                // that cannot be typed in draws itself as a button.
                p.setColor(QPalette::Button, back);
                if (fore) p.setColor(QPalette::ButtonText, *fore);
            }
            w->setPalette(p);
            if (back_role == QPalette::Window && !w->isWindow()) w->setAutoFillBackground(true);
        }
    }
}

void keep_desktop_menu_bars(QWidget& window)
{
    // Set on the bar itself, so the window's theme colours and font no longer reach it.
    const QPalette desktop = QApplication::palette();
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        if (bar->window() != &window) continue;
        QPalette p = bar->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                         QPalette::ButtonText, QPalette::Text})
            p.setColor(role, desktop.color(role));
        bar->setPalette(p);
        // Every attribute marked as the bar's own, so none comes from the window.
        QFont font = QApplication::font(bar);
        font.setFamily(font.family());
        font.setPointSizeF(font.pointSizeF());
        font.setWeight(font.weight());
        font.setStyle(font.style());
        bar->setFont(font);
    }
}

namespace {

class FontSizer : public QObject {
public:
    FontSizer(QWidget* control, std::function<QSize(const QFontMetrics&)> measure, FontSized how)
        : QObject(control), m_control(control), m_measure(std::move(measure)), m_how(how)
    {
        control->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && event->type() == QEvent::FontChange) apply();
        return false;
    }

private:
    void apply()
    {
        const QSize size = m_measure(QFontMetrics(m_control->font()));
        if (m_how == FontSized::least) {
            m_control->setMinimumSize(size);
            return;
        }
        if (size.width() > 0) m_control->setFixedWidth(size.width());
        if (size.height() > 0) m_control->setFixedHeight(size.height());
    }

    QWidget* m_control;
    std::function<QSize(const QFontMetrics&)> m_measure;
    FontSized m_how;
};

}   // namespace

void size_by_font(QWidget* control, std::function<QSize(const QFontMetrics&)> measure,
                  FontSized how)
{
    new FontSizer(control, std::move(measure), how);
}

void keep_line_height(QLabel* label)
{
    size_by_font(label, [label](const QFontMetrics& fm) {
        const QRect line = fm.boundingRect(QRect(0, 0, 4000, 4000), 0, QStringLiteral("X"));
        const QMargins m = label->contentsMargins();
        return QSize(0, line.height() + 2 * label->margin() + m.top() + m.bottom());
    });
}

void apply_main_font(QWidget* window, const platform::SettingsStore& settings)
{
    QFont f = window->font();
    f.setFamily(QString::fromStdString(settings.get_setting("Main Font", "Tahoma")));
    window->setFont(f);
}

void WindowLook::settheme() const
{
    paint(m_rows);
    keep_desktop_menu_bars(m_window);
}

void WindowLook::paint(const ThemeRows& rows) const
{
    paint_theme(rows, m_ctx.theme);
}

void WindowLook::apply_main_font()
{
    shell::apply_main_font(&m_window, m_ctx.settings);
}

void WindowLook::reset_scale()
{
    if (!m_design) return;
    m_design.reset();
    m_applied = 1.0;
    scale_fonts(1.0);
    scale_layouts(1.0);
    scale_places(1.0);
}

void WindowLook::place_by_factor(QWidget* control, QRect design)
{
    m_places.emplace_back(control, design);
    scale_places(m_applied);
}

void WindowLook::scale_places(double factor)
{
    for (const auto& [control, r] : m_places)
        control->setGeometry(
            QRectF(r.x() * factor, r.y() * factor, r.width() * factor, r.height() * factor)
                .toRect());
}

namespace {
std::optional<look::ScreenSize> screen_of(const QWidget& w)
{
    const QScreen* s = w.screen();
    if (!s) return std::nullopt;
    return look::ScreenSize{s->availableGeometry().width(), s->availableGeometry().height()};
}
}   // namespace

void WindowLook::scale_fonts(double factor)
{
    const double font_factor = look::scale_font_factor(factor, m_mode);
    // Only this window's own controls with a font of their own: the others follow
    // the window's font, and another window (a child of this one) scales by its
    // own group or not at all. Their sizes at 100 % are taken before the window's
    // font changes, which a control that copied it would otherwise take as its own.
    // A menu bar keeps the desktop's font. A control with a style sheet of its own
    // takes no font from its window either, so it is scaled like one with its own font.
    keep_desktop_menu_bars(m_window);
    std::vector<QWidget*> own;
    for (QWidget* w : m_window.findChildren<QWidget*>())
        if (w->window() == &m_window
            && (w->testAttribute(Qt::WA_SetFont) || w->testAttribute(Qt::WA_StyleSheet))
            && !qobject_cast<QMenuBar*>(w)) {
            design_size(w);
            own.push_back(w);
        }
    scale_font(&m_window, font_factor);
    for (QWidget* w : own) scale_font(w, font_factor);
}

namespace {

// A layout's margins and spacing at 100 %, kept on the layout itself.
constexpr const char* design_margins = "corvantis_design_margins";
constexpr const char* design_spacing = "corvantis_design_spacing";

int times(int pixels, double factor)
{
    return pixels < 0 ? pixels : static_cast<int>(std::lround(pixels * factor));
}

// The spacing read is the one the layout shows, its own or the one it takes from
// the layout around it.
void record_layout(QLayout* layout)
{
    if (layout->property(design_margins).isValid()) return;
    layout->setProperty(design_margins, QVariant::fromValue(layout->contentsMargins()));
    QPoint spacing(layout->spacing(), layout->spacing());
    if (auto* g = qobject_cast<QGridLayout*>(layout))
        spacing = {g->horizontalSpacing(), g->verticalSpacing()};
    else if (auto* f = qobject_cast<QFormLayout*>(layout))
        spacing = {f->horizontalSpacing(), f->verticalSpacing()};
    layout->setProperty(design_spacing, spacing);
}

void scale_layout(QLayout* layout, double factor)
{
    const auto m = layout->property(design_margins).value<QMargins>();
    layout->setContentsMargins(times(m.left(), factor), times(m.top(), factor),
                               times(m.right(), factor), times(m.bottom(), factor));
    const QPoint spacing = layout->property(design_spacing).toPoint();
    if (auto* g = qobject_cast<QGridLayout*>(layout)) {
        g->setHorizontalSpacing(times(spacing.x(), factor));
        g->setVerticalSpacing(times(spacing.y(), factor));
    } else if (auto* f = qobject_cast<QFormLayout*>(layout)) {
        f->setHorizontalSpacing(times(spacing.x(), factor));
        f->setVerticalSpacing(times(spacing.y(), factor));
    } else if (spacing.x() >= 0) {
        layout->setSpacing(times(spacing.x(), factor));
    }
}

}   // namespace

void WindowLook::scale_layouts(double factor)
{
    // The gaps between the controls and around them grow with the controls, as
    // their places do: only the window's frame keeps its pixels.
    std::vector<QLayout*> own;
    for (QLayout* layout : m_window.findChildren<QLayout*>()) {
        const QWidget* owner = layout->parentWidget();
        if (owner && owner->window() == &m_window) own.push_back(layout);
    }
    // All are recorded before any is set: an inner layout takes its spacing from the
    // one around it, and would record that one's scaled spacing as its own at 100 %.
    for (QLayout* layout : own) record_layout(layout);
    for (QLayout* layout : own) scale_layout(layout, factor);
}

double WindowLook::apply_scale()
{
    if (!m_group) return m_applied = 1.0;
    const bool sized = !m_window.isMaximized() && !m_window.isFullScreen();
    const look::ScaleFactors factors = look::read_scale_factors(m_ctx.settings);
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    if (!m_design) {
        if (sized) m_window.resize(natural_size(m_window, m_window.size()));
        const auto* main = qobject_cast<const QMainWindow*>(&m_window);
        const int menu = main && main->menuBar() ? main->menuBar()->sizeHint().height() : 0;
        m_design =
            look::ScaleDesign{m_window.width() + frame.width(), m_window.height() + frame.height(),
                              frame.height() + menu, m_window.font().pointSizeF()};
    }
    const look::ScaledGeometry g =
        look::scale_apply(*m_design, factors.factor(*m_group), m_mode, screen_of(m_window));
    m_applied = g.scale_applied;
    scale_fonts(m_applied);
    scale_layouts(m_applied);
    scale_places(m_applied);
    // A window laid out from its fonts takes the size its content asks at the new
    // fonts; the design size times the factor sizes the others.
    if (sized) m_window.resize(natural_size(m_window, QSize(g.width, g.height) - frame));
    return m_applied;
}

double WindowLook::apply_font_scale(QSize design_size)
{
    if (!m_group) return m_applied = 1.0;
    const look::ScaleFactors factors = look::read_scale_factors(m_ctx.settings);
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    const look::ScaleDesign design{design_size.width() + frame.width(),
                                   design_size.height() + frame.height(), frame.height(),
                                   m_window.font().pointSizeF()};
    m_applied = look::scale_apply(design, factors.factor(*m_group), m_mode, screen_of(m_window))
                    .scale_applied;
    scale_fonts(m_applied);
    return m_applied;
}

void dress_dialog(QWidget& dialog, const AppContext& ctx, ThemeRows rows)
{
    shell::apply_main_font(&dialog, ctx.settings);
    paint_theme(rows, ctx.theme);
}

void dress_dialog(QWidget& dialog, const AppContext& ctx, ThemeRows rows, look::ScaleGroup group,
                  look::ScaleMode mode)
{
    WindowLook look(dialog, ctx);
    look.set_scale(group, mode);
    look.apply_scale();
    dress_dialog(dialog, ctx, std::move(rows));
}

}   // namespace shell
