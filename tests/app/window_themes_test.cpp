#include "tests/app/every_window.h"

#include "debug/breakpoints_window.h"
#include "debug/text_viewer_window.h"
#include "look/theme_state.h"
#include "views/memory_editor_grid_widget.h"
#include "views/modules_window.h"
#include "views/terminal_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <functional>
#include <map>
#include <string>
#include <optional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << c.name().toStdString();
}
QT_END_NAMESPACE

namespace {

using look::ThemeColor;
using Find = std::function<QWidget*(QWidget* window)>;

// The first visible-or-not child whose caption is `text`.
Find text(const char* caption)
{
    return [caption](QWidget* w) -> QWidget* {
        const QString t = QString::fromLatin1(caption);
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(c); l && l->text() == t) return c;
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->text() == t) return c;
            if (auto* g = qobject_cast<QGroupBox*>(c); g && g->title() == t) return c;
        }
        return nullptr;
    };
}

// By type: the grid widgets carry no meta-object of their own.
template <class T>
Find first()
{
    return [](QWidget* w) -> QWidget* {
        for (QWidget* c : w->findChildren<QWidget*>())
            if (dynamic_cast<T*>(c)) return c;
        return nullptr;
    };
}

Find self()
{
    return [](QWidget* w) { return w; };
}

// What the control shows as its background: the colour most of its pixels have
// when it is on the screen (a style sheet over the palette shows here), else its
// palette's background role. A window is read from its palette, its content
// covering most of it.
QColor shown_back(QWidget* w)
{
    QWidget* area = w;
    if (auto* s = qobject_cast<QAbstractScrollArea*>(w)) area = s->viewport();
    if (w->isWindow() || !w->isVisible()) return area->palette().color(area->backgroundRole());
    const QImage img = area->grab().toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++count[img.pixel(x, y) | 0xFF000000u];
    auto most = count.begin();
    for (auto i = count.begin(); i != count.end(); ++i)
        if (i->second > most->second) most = i;
    return QColor::fromRgb(most->first);
}

QColor shown_fore(QWidget* w)
{
    return w->palette().color(w->foregroundRole());
}

QColor theme(const char* name, ThemeColor c)
{
    return QColor::fromRgb(look::find_theme(name)->color(c));
}

struct Case {
    const char* window;   // its Tools item, or a window found below the main window
    std::function<shell::ToolWindow*(QWidget* main)> direct;
    shell::Form form;
    Find control;
    ThemeColor back;
    std::optional<ThemeColor> fore;
    std::optional<QPalette::ColorRole> role = std::nullopt;   // a colour the control paints itself
};

template <class W>
std::function<shell::ToolWindow*(QWidget*)> child()
{
    return [](QWidget* main) -> shell::ToolWindow* { return main->findChild<W*>(); };
}

TEST_F(EveryWindow, EachColourPairOfEachWindowFollowsAThemeChangeWhileItIsOpen)
{
    using shell::Form;
    const auto value_label = [](QWidget* w) -> QWidget* {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->frameShape() != QFrame::NoFrame && l->isVisible()) return l;
        return nullptr;
    };
    const auto selectable_label = [](QWidget* w) -> QWidget* {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->textInteractionFlags() & Qt::TextSelectableByMouse) return l;
        return nullptr;
    };
    const Case cases[] = {
        {"main", {}, Form::main, self(), ThemeColor::back, std::nullopt},
        {"menueditor", {}, Form::memory_editor, self(), ThemeColor::back, std::nullopt},
        {"menueditor",
         {},
         Form::memory_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menueditor",
         {},
         Form::memory_editor,
         first<views::GridHeaderWidget>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menueditor",
         {},
         Form::memory_editor,
         text("Focus SP"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {"menueditor",
         {},
         Form::memory_editor,
         first<views::ByteGridWidget>(),
         ThemeColor::pointer_back,
         ThemeColor::pointer_fore,
         QPalette::Highlight},
        {"menueditor2",
         {},
         Form::memory_editor_2,
         text("Focus SP"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {"menueditor3", {}, Form::memory_editor_3, self(), ThemeColor::back, std::nullopt},
        {"menuio",
         {},
         Form::ports_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuio",
         {},
         Form::ports_editor,
         first<views::GridHeaderWidget>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menuperipheral", {}, Form::devices, self(), ThemeColor::back, std::nullopt},
        {"menuperipheral",
         {},
         Form::devices,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuperipheral",
         {},
         Form::devices,
         first<QGroupBox>(),
         ThemeColor::frame_back,
         ThemeColor::frame_fore},
        {"menuperipheral",
         {},
         Form::devices,
         text("Device 1"),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menuperipheral",
         {},
         Form::devices,
         [](QWidget* w) -> QWidget* {
             return w->findChild<views::TerminalPanelWidget*>()->queue_box();
         },
         ThemeColor::title_back,
         ThemeColor::title_fore},
        {"menuperipheral",
         {},
         Form::devices,
         text("Send String"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {"menuexternal",
         {},
         Form::modules,
         text("External Module 1:"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuexternal",
         {},
         Form::modules,
         value_label,
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menudisassembler", {}, Form::disassembler, self(), ThemeColor::back, std::nullopt},
        {"menudisassembler",
         {},
         Form::disassembler,
         text("Loaded program"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menudisassembler",
         {},
         Form::disassembler,
         value_label,
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menuassembler", {}, Form::assembler_editor, self(), ThemeColor::back, std::nullopt},
        {"menuassembler",
         {},
         Form::assembler_editor,
         text("Assembling in progress..."),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menucompiler", {}, Form::basic_editor, self(), ThemeColor::back, std::nullopt},
        {"menuinteractive", {}, Form::interactive_editor, self(), ThemeColor::back, std::nullopt},
        {"menuinteractive",
         {},
         Form::interactive_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuinteractive",
         {},
         Form::interactive_editor,
         text("Instruction"),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menuinteractive",
         {},
         Form::interactive_editor,
         first<QGroupBox>(),
         ThemeColor::frame_back,
         ThemeColor::frame_fore},
        {"menuieee754",
         {},
         Form::ieee754,
         text("Entered real number:"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuieee754",
         {},
         Form::ieee754,
         first<QLineEdit>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {"menulogviewer", {}, Form::log_viewer, self(), ThemeColor::back, std::nullopt},
        {"menulogviewer",
         {},
         Form::log_viewer,
         text("No Colors"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"menuwatch", {}, Form::watch, self(), ThemeColor::back, std::nullopt},
        {"menuwatch",
         {},
         Form::watch,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {"breakpoints", child<debug::BreakpointsWindow>(), Form::breakpoints, text("1"),
         ThemeColor::frame_back, ThemeColor::frame_fore},
        {"breakpoints", child<debug::BreakpointsWindow>(), Form::breakpoints,
         text("Hold PC In Focus"), ThemeColor::control_back, ThemeColor::control_fore},
        {"breakpoints", child<debug::BreakpointsWindow>(), Form::breakpoints, selectable_label,
         ThemeColor::value_back, ThemeColor::value_fore},
        {"text viewer", child<debug::TextViewerWindow>(), Form::text_viewer,
         first<QAbstractScrollArea>(), ThemeColor::value_back, std::nullopt},
    };
    window->load();
    window->show();
    for (const Case& c : cases) {
        if (c.form == Form::main || windows.window(c.form)) continue;
        if (c.direct) {
            shell::ToolWindow* t = c.direct(window.get());
            ASSERT_NE(t, nullptr) << c.window;
            t->open_window();
        } else {
            QAction* a = window->action(QString::fromLatin1(c.window));
            ASSERT_NE(a, nullptr) << c.window;
            a->trigger();
        }
        ASSERT_NE(windows.window(c.form), nullptr) << c.window;
    }
    for (const char* name : {"Night Vision", "Copper"}) {
        store.save_setting("Color Theme", name);
        ctx.theme = look::load_color_theme(store);
        windows.settheme_all(window.get());
        QApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.window + ", colour "
                         + std::to_string(static_cast<int>(c.back)));
            QWidget* control =
                c.control(c.form == Form::main ? window.get() : windows.window(c.form));
            ASSERT_NE(control, nullptr);
            const QColor back = c.role ? control->palette().color(*c.role) : shown_back(control);
            EXPECT_EQ(back, theme(name, c.back));
            if (c.fore) {
                const QColor fore = c.role ? control->palette().color(QPalette::HighlightedText)
                                           : shown_fore(control);
                EXPECT_EQ(fore, theme(name, *c.fore));
            }
        }
    }
}

}   // namespace

namespace {

TEST_F(EveryWindow, TheMainFontReachesEveryOpenWindow)
{
    window->load();
    window->show();
    for (const char* item : {"menueditor", "menuperipheral", "menuassembler", "menudisassembler",
                             "menuieee754", "menulogviewer", "menuinteractive", "menuio",
                             "menuexternal", "menuwatch", "menucompiler"})
        window->action(QString::fromLatin1(item))->trigger();
    store.save_setting("Main Font", "DejaVu Serif");
    windows.setfont_all(window.get());
    int open = 0;
    for (int n = 1; n <= 100; ++n) {
        QWidget* w = n == 1 ? window.get() : windows.window(static_cast<shell::Form>(n));
        if (!w) continue;
        ++open;
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif")) << "window " << n;
    }
    EXPECT_GE(open, 12);
}

}   // namespace
