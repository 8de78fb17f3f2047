/*
 * Checks, across the whole program's windows, that colour themes and the main font reach every
 * window and that text stays readable. Finders (Find) pick a control out of an open window by
 * caption, by type, or as the window itself. shown_back and shown_fore read the colours a control
 * shows: from a screen grab where it is visible, and from its palette otherwise. Each test loads
 * and shows the main window, opens the windows under test, stores a theme name in the settings,
 * reloads it into the shared context and pushes it to all windows with settheme_all before
 * looking. The later tests share one table, ThemedWindows::themed, whose openers open each window,
 * including modal dialogs, and hand it to a checking callback.
 */
#include "tests/app/every_window.h"

#include "asmedit/format_options_dialog.h"
#include "basicedit/basic_warnings_window.h"
#include "basicedit/second_basic_editor_window.h"
#include "debug/breakpoints_window.h"
#include "debug/watch_window_dialogs.h"
#include "services/network/bug_report_window.h"
#include "shell/boxes/input_box_dialog.h"
#include "shell/boxes/message_box_dialog.h"
#include "shell/boxes/select_option_dialog.h"
#include "tests/app/whole_program.h"
#include "views/ascii_keyboard_dialog.h"
#include "views/value_prompt_dialog.h"
#include "debug/text_viewer_window.h"
#include "look/theme_state.h"
#include "shell/command_ids.h"
#include "views/memory_editor_grid_widget.h"
#include "views/modules_window.h"
#include "views/terminal_widget.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <functional>
#include <map>
#include <string>
#include <optional>

// Lets googletest print a QColor in a failed expectation as its "#rrggbb" name; it sits in Qt's
// namespace so argument-dependent lookup finds it.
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
    // The lambda keeps only the pointer, so the caption must outlive the Find, as string literals
    // do; it is turned into a QString on each call.
    return [caption](QWidget* w) -> QWidget* {
        const QString t = QString::fromLatin1(caption);
        // findChildren searches all descendants, hidden ones included, and the first match in its
        // order wins.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // The comparison is exact, so a caption with a shortcut ampersand or trailing colon
            // must be given exactly as the control sets it.
            if (auto* l = qobject_cast<QLabel*>(c); l && l->text() == t) return c;
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->text() == t) return c;
            if (auto* g = qobject_cast<QGroupBox*>(c); g && g->title() == t) return c;
        }
        // Null when nothing matches; callers assert on it, so a missing control fails the case
        // rather than being dereferenced.
        return nullptr;
    };
}

// By type: the grid widgets carry no meta-object of their own.
template <class T>
Find first()
{
    // dynamic_cast, unlike qobject_cast, works for classes without their own meta-object, and it
    // also matches any subclass of T.
    return [](QWidget* w) -> QWidget* {
        for (QWidget* c : w->findChildren<QWidget*>())
            if (dynamic_cast<T*>(c)) return c;
        return nullptr;
    };
}

// Finder for a case whose colours belong to the window itself rather than to a child.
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
    // A scroll area paints its content in its viewport, so the viewport's palette and pixels are
    // what is shown, not the frame around it.
    QWidget* area = w;
    if (auto* s = qobject_cast<QAbstractScrollArea*>(w)) area = s->viewport();
    // A window or a hidden control is not grabbed: a window's children cover most of its pixels,
    // and a hidden control has nothing on screen, so the palette's background role is taken
    // instead.
    if (w->isWindow() || !w->isVisible()) return area->palette().color(area->backgroundRole());
    // The grab shows style sheets and custom painting even where they differ from the palette.
    const QImage img = area->grab().toImage();
    std::map<QRgb, int> count;
    // OR-ing in 0xFF000000 forces full alpha, so one colour counts as a single key whatever its
    // alpha and the result is opaque like a theme colour.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++count[img.pixel(x, y) | 0xFF000000u];
    // The majority colour wins; only a strictly larger count replaces the current one, so on a tie
    // the smaller QRgb key stays. Example: 900 background pixels and 100 text pixels give the
    // background.
    auto most = count.begin();
    for (auto i = count.begin(); i != count.end(); ++i)
        if (i->second > most->second) most = i;
    return QColor::fromRgb(most->first);
}

// Text colour is read from the palette, not measured: text pixels are too few and too anti-aliased
// to win a pixel count.
QColor shown_fore(QWidget* w)
{
    // A text box writes in its text role.
    if (qobject_cast<QAbstractScrollArea*>(w)) return w->palette().color(QPalette::Text);
    // Other controls draw text in their foreground role, which Qt defaults to WindowText for
    // labels and ButtonText for buttons.
    return w->palette().color(w->foregroundRole());
}

QColor theme(const char* name, ThemeColor c)
{
    // The pointer from find_theme is dereferenced, so only names present in the theme list may
    // reach here; the stored value goes through QRgb so it compares exactly with shown colours.
    return QColor::fromRgb(look::find_theme(name)->color(c));
}

// One expectation of the first test: a window to open, how to open it, the form to look it up by
// afterwards, the control to check and the theme colours it must show.
struct Case {
    const char* window;   // its Tools item, or a window found below the main window
    // Empty for windows opened through the menu action named in window; when set, it returns a
    // tool-window object that is told to open itself.
    std::function<shell::ToolWindow*(QWidget* main)> direct;
    // Key into windows.window to find the opened window; Form::main means the main window itself,
    // which is never opened by the loop.
    shell::Form form;
    Find control;
    // The theme colour expected as background, compared with shown_back or with the palette role
    // below.
    ThemeColor back;
    // Expected text colour; nullopt where only the background is checked, as for whole windows.
    std::optional<ThemeColor> fore;
    // When set, the background is read from this palette role and the text from HighlightedText
    // instead of from pixels.
    std::optional<QPalette::ColorRole> role = std::nullopt;   // a colour the control paints itself
};

// Direct opener that finds the tool-window object of type W under the main window; it yields null
// if there is none, which the test asserts on.
template <class W>
std::function<shell::ToolWindow*(QWidget*)> child()
{
    return [](QWidget* main) -> shell::ToolWindow* { return main->findChild<W*>(); };
}

// Several cases share one window, so windows are opened in a first pass and checked per theme in a
// second; the themes change while the windows stay open.
TEST_F(EveryWindow, EachColourPairOfEachWindowFollowsAThemeChangeWhileItIsOpen)
{
    using shell::Form;
    // The first visible label with a frame, taken as the window's value field rather than one of
    // its plain captions.
    const auto value_label = [](QWidget* w) -> QWidget* {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->frameShape() != QFrame::NoFrame && l->isVisible()) return l;
        return nullptr;
    };
    // The first label selectable by mouse; unlike value_label, this one does not need to be
    // visible.
    const auto selectable_label = [](QWidget* w) -> QWidget* {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->textInteractionFlags() & Qt::TextSelectableByMouse) return l;
        return nullptr;
    };
    // Entries for one window are grouped; only the first entry of each form opens it, the rest
    // reuse it.
    const Case cases[] = {
        {"main", {}, Form::main, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menueditor, {}, Form::memory_editor, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menueditor,
         {},
         Form::memory_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menueditor,
         {},
         Form::memory_editor,
         first<views::GridHeaderWidget>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menueditor,
         {},
         Form::memory_editor,
         text("Focus SP"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {shell::cmd::menueditor,
         {},
         Form::memory_editor,
         first<views::ByteGridWidget>(),
         ThemeColor::pointer_back,
         ThemeColor::pointer_fore,
         QPalette::Highlight},
        {shell::cmd::menueditor2,
         {},
         Form::memory_editor_2,
         text("Focus SP"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {shell::cmd::menueditor3,
         {},
         Form::memory_editor_3,
         self(),
         ThemeColor::back,
         std::nullopt},
        {shell::cmd::menuio,
         {},
         Form::ports_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuio,
         {},
         Form::ports_editor,
         first<views::GridHeaderWidget>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menuperipheral, {}, Form::devices, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menuperipheral,
         {},
         Form::devices,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuperipheral,
         {},
         Form::devices,
         first<QGroupBox>(),
         ThemeColor::frame_back,
         ThemeColor::frame_fore},
        {shell::cmd::menuperipheral,
         {},
         Form::devices,
         text("Device 1"),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menuperipheral,
         {},
         Form::devices,
         [](QWidget* w) -> QWidget* {
             // Reaches the queue box through the terminal panel's accessor rather than by caption
             // or type.
             return w->findChild<views::TerminalPanelWidget*>()->queue_box();
         },
         ThemeColor::title_back,
         ThemeColor::title_fore},
        {shell::cmd::menuperipheral,
         {},
         Form::devices,
         text("Send String"),
         ThemeColor::marker_back,
         ThemeColor::marker_fore},
        {shell::cmd::menuexternal,
         {},
         Form::modules,
         text("External Module 1:"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuexternal,
         {},
         Form::modules,
         value_label,
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menudisassembler,
         {},
         Form::disassembler,
         self(),
         ThemeColor::back,
         std::nullopt},
        {shell::cmd::menudisassembler,
         {},
         Form::disassembler,
         text("Loaded program"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menudisassembler,
         {},
         Form::disassembler,
         value_label,
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menuassembler,
         {},
         Form::assembler_editor,
         self(),
         ThemeColor::back,
         std::nullopt},
        {shell::cmd::menuassembler,
         {},
         Form::assembler_editor,
         text("Assembling in progress..."),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menucompiler, {}, Form::basic_editor, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menuinteractive,
         {},
         Form::interactive_editor,
         self(),
         ThemeColor::back,
         std::nullopt},
        {shell::cmd::menuinteractive,
         {},
         Form::interactive_editor,
         text("Always On Top"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuinteractive,
         {},
         Form::interactive_editor,
         text("Instruction"),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menuinteractive,
         {},
         Form::interactive_editor,
         first<QGroupBox>(),
         ThemeColor::frame_back,
         ThemeColor::frame_fore},
        {shell::cmd::menuieee754,
         {},
         Form::ieee754,
         text("Entered real number:"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuieee754,
         {},
         Form::ieee754,
         first<QLineEdit>(),
         ThemeColor::value_back,
         ThemeColor::value_fore},
        {shell::cmd::menulogviewer, {}, Form::log_viewer, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menulogviewer,
         {},
         Form::log_viewer,
         text("No Colors"),
         ThemeColor::control_back,
         ThemeColor::control_fore},
        {shell::cmd::menuwatch, {}, Form::watch, self(), ThemeColor::back, std::nullopt},
        {shell::cmd::menuwatch,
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
    // The main window is loaded and shown first, so its controls are visible and shown_back
    // measures them from a grab rather than the palette.
    window->load();
    window->show();
    for (const Case& c : cases) {
        // The main window is already open, and a form opened by an earlier case is skipped, so
        // each window opens once however many cases use it.
        if (c.form == Form::main || windows.window(c.form)) continue;
        // Direct openers serve windows reached through a tool-window object rather than a Tools
        // menu item.
        if (c.direct) {
            shell::ToolWindow* t = c.direct(window.get());
            ASSERT_NE(t, nullptr) << c.window;
            t->open_window();
        } else {
            // The action is looked up by the command string in window; a null action means that
            // string matches no menu item.
            QAction* a = window->action(QString::fromLatin1(c.window));
            ASSERT_NE(a, nullptr) << c.window;
            a->trigger();
        }
        // Either way the form must now be registered, or the later lookups could not find it.
        ASSERT_NE(windows.window(c.form), nullptr) << c.window;
    }
    // Two themes in turn, so a window that kept the first theme's colours fails under the second.
    for (const char* name : {"Night Vision", "Copper"}) {
        // The theme goes through the settings store and is reloaded into ctx, as a user's choice
        // would be. settheme_all repaints every open window, and processEvents lets pending
        // repaints and layouts run before anything is grabbed.
        store.save_setting("Color Theme", name);
        ctx.theme = look::load_color_theme(store);
        windows.settheme_all(window.get());
        QApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.window + ", colour "
                         + std::to_string(static_cast<int>(c.back)));
            // Form::main has no entry in windows, so the main window object is passed directly.
            QWidget* control =
                c.control(c.form == Form::main ? window.get() : windows.window(c.form));
            ASSERT_NE(control, nullptr);
            // Cases with a role check a colour the control paints itself from its palette, such as
            // the byte grid's highlight, which a pixel count would not find; the rest measure what
            // is shown.
            const QColor back = c.role ? control->palette().color(*c.role) : shown_back(control);
            EXPECT_EQ(back, theme(name, c.back));
            if (c.fore) {
                // Text on that painted colour is read from HighlightedText, the partner of
                // Highlight.
                const QColor fore = c.role ? control->palette().color(QPalette::HighlightedText)
                                           : shown_fore(control);
                EXPECT_EQ(fore, theme(name, *c.fore));
            }
        }
    }
}

}   // namespace

namespace {

// Opens eleven tool windows through their menu items, sets a main font, and checks the family of
// each open window.
TEST_F(EveryWindow, TheMainFontReachesEveryOpenWindow)
{
    window->load();
    window->show();
    for (const char* item :
         {shell::cmd::menueditor, shell::cmd::menuperipheral, shell::cmd::menuassembler,
          shell::cmd::menudisassembler, shell::cmd::menuieee754, shell::cmd::menulogviewer,
          shell::cmd::menuinteractive, shell::cmd::menuio, shell::cmd::menuexternal,
          shell::cmd::menuwatch, shell::cmd::menucompiler})
        window->action(QString::fromLatin1(item))->trigger();
    // Only the setting is stored; setfont_all reads it and applies it to the open windows.
    store.save_setting("Main Font", "DejaVu Serif");
    windows.setfont_all(window.get());
    int open = 0;
    // Form values are walked as integers up to 100; index 1 stands for the main window here, and
    // an index with no open window is skipped.
    for (int n = 1; n <= 100; ++n) {
        QWidget* w = n == 1 ? window.get() : windows.window(static_cast<shell::Form>(n));
        if (!w) continue;
        ++open;
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif")) << "window " << n;
    }
    // Eleven opened windows plus the main one make twelve; fewer means some item opened no window,
    // which the loop alone would not notice.
    EXPECT_GE(open, 12);
}

}   // namespace

namespace {

// One colour pair in a window: the control finder, its expected background and an optional
// expected text colour.
struct Pair {
    Find control;
    ThemeColor back;
    std::optional<ThemeColor> fore;
};

// An entry of the shared table: a name for failure messages, an opener, the pairs to check, and a
// flag for windows the theme must not colour.
struct Themed {
    const char* window;
    Open open;   // opens the window, hands it to the look, and closes it again if a dialog
    std::vector<Pair> pairs;
    // When set, the checks expect the background to differ from each theme's colour and to match
    // what the window showed under the first theme.
    bool own_colours = false;   // paints nothing: the same colours in every theme
};

// Every window that takes a theme, each with the colour pairs its table gives.
struct ThemedWindows : WholeProgram {
    // Builds a fresh table on each call; its openers capture this fixture.
    std::vector<Themed> themed();
    void use_theme(const char* name)
    {
        // The same steps as the first test: store the name, reload the theme into ctx, push it to
        // every open window, and let the repaints run.
        store.save_setting("Color Theme", name);
        ctx.theme = look::load_color_theme(store);
        windows.settheme_all(window.get());
        QApplication::processEvents();
    }
    // The variable dialogs are built against this list; it is a member so it outlives every dialog
    // the table makes.
    debug::WatchList watch_list;
};

// The openers capture this, so the table is only usable while the fixture lives.
std::vector<Themed> ThemedWindows::themed()
{
    using shell::Form;
    // The null pointer argument only carries the type W into this templated lambda. The opener
    // opens the window through the W object under the main window unless its form is already open,
    // runs pending events, then passes the window to look.
    const auto child_tool = [this]<class W>(W*, Form form) -> Open {
        return [this, form](const Look& look) {
            if (!windows.window(form)) window->findChild<W*>()->open_window();
            QApplication::processEvents();
            look(windows.window(form));
        };
    };
    // Finds the n-th label, counting from 0, among labels whose frame shape equals shape; i
    // advances only on matching labels, so with labels Panel, NoFrame, Panel, nth_label(1, Panel)
    // returns the third.
    const auto nth_label = [](int n, QFrame::Shape shape) -> Find {
        return [n, shape](QWidget* w) -> QWidget* {
            int i = 0;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->frameShape() == shape && i++ == n) return l;
            return nullptr;
        };
    };
    // Looked up when the table is built and captured by pointer for the info entry below.
    services::BugReportWindow* bug_report = window->findChild<services::BugReportWindow*>();
    return {
        {"main",
         [this](const Look& look) { look(window.get()); },
         {{self(), ThemeColor::back, {}}}},
        {"Memory Editor",
         tool(shell::cmd::menueditor, Form::memory_editor),
         {{self(), ThemeColor::back, {}},
          {text("Focus SP"), ThemeColor::marker_back, ThemeColor::marker_fore}}},
        {"Memory Editor 2",
         tool(shell::cmd::menueditor2, Form::memory_editor_2),
         {{text("Focus SP"), ThemeColor::marker_back, ThemeColor::marker_fore}}},
        {"Memory Editor 3",
         tool(shell::cmd::menueditor3, Form::memory_editor_3),
         {{self(), ThemeColor::back, {}}}},
        {"Peripheral Devices",
         tool(shell::cmd::menuperipheral, Form::devices),
         {{first<QGroupBox>(), ThemeColor::frame_back, ThemeColor::frame_fore},
          {text("Send String"), ThemeColor::marker_back, ThemeColor::marker_fore}}},
        {"Assembler",
         tool(shell::cmd::menuassembler, Form::assembler_editor),
         {{self(), ThemeColor::back, {}},
          {text("Assembling in progress..."), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Breakpoints Manager",
         child_tool(static_cast<debug::BreakpointsWindow*>(nullptr), Form::breakpoints),
         {{text("Hold PC In Focus"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Disassembler",
         tool(shell::cmd::menudisassembler, Form::disassembler),
         {{text("Loaded program"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"IN prompt",
         modal([this] { views::InPromptDialog::ask(ctx, run, "a", "b", window.get()); }),
         {{self(), ThemeColor::back, {}},
          {first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"BASIC Compiler",
         tool(shell::cmd::menucompiler, Form::basic_editor),
         {{self(), ThemeColor::back, {}}}},
        {"IEEE 754",
         tool(shell::cmd::menuieee754, Form::ieee754),
         {{first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Log Viewer",
         tool(shell::cmd::menulogviewer, Form::log_viewer),
         {{text("No Colors"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Interactive Assembler Editor",
         tool(shell::cmd::menuinteractive, Form::interactive_editor),
         {{first<QGroupBox>(), ThemeColor::frame_back, ThemeColor::frame_fore}}},
        {"ASCII Keyboard",
         modal([this] { views::AsciiKeyboardDialog::pick(ctx, 65, window.get()); }),
         {{self(), ThemeColor::back, {}}}},
        {"HEX prompt",
         modal([this] { views::HexPromptDialog::ask(ctx, window.get()); }),
         {{self(), ThemeColor::back, {}},
          {first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"I/O Ports Editor",
         tool(shell::cmd::menuio, Form::ports_editor),
         {{first<views::GridHeaderWidget>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"External Modules",
         tool(shell::cmd::menuexternal, Form::modules),
         {{text("External Module 1:"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Change Color Theme",
         modal([this] { window->action(QString(shell::cmd::menucolors))->trigger(); }),
         {{self(), ThemeColor::back, {}},
          {text("Show Frames"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Watch Variables",
         tool(shell::cmd::menuwatch, Form::watch),
         {{text("Always On Top"), ThemeColor::control_back, ThemeColor::control_fore}}},
        {"Add Variable",
         made([this] {
             // The dialog gets no parent widget, so the returned unique_ptr is its only owner.
             return std::make_unique<debug::AddVariableDialog>(ctx, watch_list, nullptr);
         }),
         {{text("Variable Name"), ThemeColor::frame_back, ThemeColor::frame_fore},
          {first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Change Variable Value",
         [this](const Look& look) {
             // Built on the stack: opened, given one pass of events, looked at, and destroyed when
             // the opener returns.
             debug::ChangeValueDialog d(ctx, watch_list, nullptr);
             d.open_dialog();
             QApplication::processEvents();
             look(&d);
         },
         {{text("Value (Hex)"), ThemeColor::frame_back, ThemeColor::frame_fore},
          {first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Auto Start Options",
         modal([this] { window->action(QString(shell::cmd::menuautostart))->trigger(); }),
         {{self(), ThemeColor::back, {}},
          {text("Auto Window Open:"), ThemeColor::control_back, ThemeColor::control_fore},
          {text("Memory Editor"), ThemeColor::frame_back, ThemeColor::frame_fore},
          {text("Remember Last Session"), ThemeColor::marker_back, ThemeColor::marker_fore}}},
        {"Check For Updates",
         tool(shell::cmd::menuupdates, Form::update_check, true),
         {{self(), ThemeColor::back, {}},
          {first<QPlainTextEdit>(), ThemeColor::frame_back, ThemeColor::frame_fore},
          {nth_label(0, QFrame::Panel), ThemeColor::value_back, ThemeColor::value_fore},
          {text("Check for updates automatically"), ThemeColor::title_back,
           ThemeColor::title_fore}}},
        {"Bug Report Interface",
         tool(shell::cmd::menubugreport, Form::bug_report, true),
         {{self(), ThemeColor::back, {}},
          {text("User name:"), ThemeColor::marker_back, ThemeColor::marker_fore},
          {text("System report viewer:"), ThemeColor::control_back, ThemeColor::control_fore},
          {first<QLineEdit>(), ThemeColor::title_back, ThemeColor::title_fore},
          {nth_label(0, QFrame::Panel), ThemeColor::value_back, ThemeColor::value_fore},
          {[](QWidget* w) -> QWidget* {
               // The user report box is reached through the window's accessor, with the window
               // cast to its known type.
               return static_cast<services::BugReportWindow*>(w)->user_report_box();
           },
           ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Bug Report Interface Info",
         [bug_report](const Look& look) {
             // The info window comes from the bug report window, so that window is opened and its
             // info button clicked first; unload follows the look, so the bug report window is not
             // left open for later entries.
             bug_report->open_window();
             bug_report->info_click();
             QApplication::processEvents();
             look(bug_report->info_window());
             bug_report->unload();
         },
         {{self(), ThemeColor::frame_back, ThemeColor::frame_fore}}},
        {"Text Viewer",
         child_tool(static_cast<debug::TextViewerWindow*>(nullptr), Form::text_viewer),
         {{first<QAbstractScrollArea>(), ThemeColor::value_back, {}}}},
        {"BASIC editor 2",
         child_tool(static_cast<basicedit::SecondBasicEditorWindow*>(nullptr),
                    Form::basic_editor_2),
         {{self(), ThemeColor::back, {}}}},
        {"Compiler Warnings",
         child_tool(static_cast<basicedit::BasicWarningsWindow*>(nullptr), Form::warnings_viewer),
         {{self(), ThemeColor::back, {}}},
         true},
        {"Help Viewer",
         tool(shell::cmd::menuhelptopics, Form::help_viewer),
         {{self(), ThemeColor::back, {}}},
         true},
        {"Resize Windows",
         modal([this] { window->action(QString(shell::cmd::menuresize))->trigger(); }),
         {{self(), ThemeColor::back, {}},
          {text("Main Simulator Window"), ThemeColor::title_back, ThemeColor::title_fore},
          {text("100%"), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Assembler Format Code Options",
         made([this] { return std::make_unique<asmedit::FormatOptionsDialog>(ctx, nullptr); }),
         {{self(), ThemeColor::back, {}},
          {text("Label Tabs"), ThemeColor::title_back, ThemeColor::title_fore},
          {nth_label(0, QFrame::Box), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Select Option",
         [this](const Look& look) {
             // The option texts "one" and "two" are what the finders below search for; the table
             // expects a different colour pair for each.
             shell::OptionChoice choice{"First title", "Second title", {"one", "two"}, 0, {}};
             // Shown rather than run modally, so the look runs without blocking; d is destroyed
             // when the opener returns.
             shell::SelectOptionDialog d(choice, nullptr, &ctx);
             d.show();
             QApplication::processEvents();
             look(&d);
         },
         {{self(), ThemeColor::back, {}},
          {text("First title"), ThemeColor::frame_back, ThemeColor::frame_fore},
          {text("one"), ThemeColor::option_back, ThemeColor::option_fore},
          {text("two"), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Input Box",
         made([this] {
             return std::make_unique<shell::InputBoxDialog>("Prompt", "text", nullptr, &ctx);
         }),
         {{self(), ThemeColor::frame_back, {}},
          {text("Prompt"), ThemeColor::title_back, ThemeColor::title_fore},
          {first<QLineEdit>(), ThemeColor::value_back, ThemeColor::value_fore}}},
        {"Message Box",
         made([this] {
             return std::make_unique<shell::MessageBoxDialog>("Message", platform::MsgStyle::plain,
                                                              nullptr, &ctx);
         }),
         {{self(), ThemeColor::back, {}},
          {text("Message"), ThemeColor::title_back, ThemeColor::title_fore}}},
    };
}

// Opens each table entry under two themes and compares the shown colours of its pairs with the
// theme's.
TEST_F(ThemedWindows, EveryWindowThatTakesAThemePaintsItsColourPairsWhenItLoads)
{
    const std::vector<Themed> cases = themed();
    window->load();
    window->show();
    // Keyed by window name, it holds the background an own-colours window showed first, which
    // every later theme must reproduce.
    std::map<std::string, QColor> first_seen;
    for (const char* name : {"Night Vision", "Copper"}) {
        use_theme(name);
        for (const Themed& c : cases) {
            // The look callback runs inside the opener while the window is open; a failed ASSERT
            // ends only this callback, not the loops.
            c.open([&](QWidget* w) {
                ASSERT_NE(w, nullptr) << c.window;
                for (std::size_t i = 0; i < c.pairs.size(); ++i) {
                    const Pair& p = c.pairs[i];
                    SCOPED_TRACE(std::string(name) + ", " + c.window + ", pair "
                                 + std::to_string(i));
                    QWidget* control = p.control(w);
                    ASSERT_NE(control, nullptr);
                    const QColor back = shown_back(control);
                    if (c.own_colours) {
                        // emplace leaves an existing entry untouched, so seen points to the colour
                        // from the first theme; under that first theme the comparison is equal by
                        // construction.
                        const auto [seen, fresh] = first_seen.emplace(c.window, back);
                        EXPECT_EQ(back, seen->second);
                        EXPECT_NE(back, theme(name, p.back));
                        continue;
                    }
                    EXPECT_EQ(back, theme(name, p.back));
                    if (p.fore) {
                        EXPECT_EQ(shown_fore(control), theme(name, *p.fore));
                    }
                }
            });
        }
    }
}

}   // namespace

namespace {

// Relative luminance of an sRGB colour: each channel is scaled to 0..1 and linearised, then the
// channels are weighted green over red over blue. White gives 1.0 and black 0.
double luminance(const QColor& c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, each plus 0.05, so the order of arguments does not matter. Equal
    // colours give 1, and white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every window with a menu bar must keep readable menu text in every listed theme, not just the
// dark ones.
TEST_F(WholeProgram, EveryMenuBarIsReadableInEveryTheme)
{
    window->load();
    window->show();
    for (const char* item :
         {shell::cmd::menuassembler, shell::cmd::menucompiler, shell::cmd::menuwatch,
          shell::cmd::menulogviewer, shell::cmd::menudisassembler, shell::cmd::menuhelptopics})
        window->action(QString::fromLatin1(item))->trigger();
    // These two are opened through their tool-window objects rather than menu actions.
    window->findChild<debug::TextViewerWindow*>()->open_window();
    window->findChild<basicedit::SecondBasicEditorWindow*>()->open_window();
    QApplication::processEvents();
    std::vector<std::pair<int, QMenuBar*>> bars;
    // The same walk over forms as the font test; bar->window() == w keeps only bars that belong to
    // w itself rather than to a window inside it, and hidden bars are dropped.
    for (int n = 1; n <= 100; ++n) {
        QWidget* w = n == 1 ? window.get() : windows.window(static_cast<shell::Form>(n));
        if (!w) continue;
        for (QMenuBar* bar : w->findChildren<QMenuBar*>())
            if (bar->window() == w && bar->isVisible()) bars.push_back({n, bar});
    }
    // The main window, both BASIC editors, the assembler, the watch window, the log
    // viewer, the text viewer and the disassembler.
    ASSERT_GE(bars.size(), 8u);
    for (const look::Theme& t : look::themes) {
        store.save_setting("Color Theme", std::string(t.name));
        ctx.theme = look::load_color_theme(store);
        windows.settheme_all(window.get());
        for (const auto& [form, bar] : bars) {
            SCOPED_TRACE(std::string(t.name) + ", window " + std::to_string(form));
            // A visible menu bar is neither a window nor a scroll area, so its background comes
            // from a grab.
            const QColor back = shown_back(bar);
            // Both text roles a menu bar may draw in must reach 4.5:1 against that background.
            for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText})
                EXPECT_GE(contrast(bar->palette().color(text), back), 4.5);
        }
    }
}

}   // namespace

namespace {

// The colour most pixels of `area` have in `shot`: what a control shows behind its text.
QColor drawn_back(const QImage& shot, const QRect& area)
{
    std::map<QRgb, int> count;
    // The area is clipped to the image first, so a control partly outside the window counts only
    // its pixels inside.
    const QRect r = area & shot.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++count[shot.pixel(x, y) | 0xFF000000u];
    // An area wholly outside gives no pixels and an invalid colour, which unreadable_controls
    // treats as nothing to judge.
    if (count.empty()) return {};
    auto most = count.begin();
    for (auto i = count.begin(); i != count.end(); ++i)
        if (i->second > most->second) most = i;
    return QColor::fromRgb(most->first);
}

// The part of a control that shows text and the palette role its text is drawn in;
// none for a control that shows no text of its own.
std::optional<std::pair<QRect, QPalette::ColorRole>> text_part(QWidget* c)
{
    // A label or button with text falls through to its whole rect in its foreground role.
    if (auto* l = qobject_cast<QLabel*>(c)) {
        if (l->text().isEmpty()) return std::nullopt;
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (b->text().isEmpty()) return std::nullopt;
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
        if (g->title().isEmpty()) return std::nullopt;
        // Group box titles are drawn in the text colour, over the frame's top.
        return std::pair{QRect(0, 0, c->width(), c->fontMetrics().height()), QPalette::Text};
    } else if (qobject_cast<QScrollArea*>(c)) {
        // QScrollArea is tested before QAbstractScrollArea because it is a subclass and would
        // otherwise be judged as a text box.
        return std::nullopt;   // holds controls, shows no text of its own
    } else if (auto* s = qobject_cast<QAbstractScrollArea*>(c)) {
        // Other scroll areas, such as text edits and lists, draw their text inside the viewport.
        return std::pair{s->viewport()->geometry(), QPalette::Text};
    } else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c)) {
        return std::pair{c->rect(), QPalette::Text};
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        // A non-editable combo falls through to its own rect and foreground role.
        if (combo->isEditable()) return std::nullopt;   // its line edit shows the text
    } else {
        return std::nullopt;
    }
    // Reached only by labels, buttons and non-editable combo boxes that have text.
    return std::pair{c->rect(), c->foregroundRole()};
}

// True only when back and fore are exactly one of the theme's seven background and text pairs; a
// background from one pair with text from another does not count.
bool a_theme_pair(const look::Theme& t, const QColor& back, const QColor& fore)
{
    using C = ThemeColor;
    const std::pair<C, C> pairs[] = {
        {C::frame_back, C::frame_fore},     {C::option_back, C::option_fore},
        {C::control_back, C::control_fore}, {C::value_back, C::value_fore},
        {C::marker_back, C::marker_fore},   {C::pointer_back, C::pointer_fore},
        {C::title_back, C::title_fore}};
    for (const auto& [b, f] : pairs)
        if (back == QColor::fromRgb(t.color(b)) && fore == QColor::fromRgb(t.color(f))) return true;
    return false;
}

// The visible controls of `window` whose text cannot be read against what is drawn
// behind it. A pair of the theme's own is its maker's choice and passes whatever
// its contrast; anything else needs at least 3:1.
std::string unreadable_controls(QWidget* window, const look::Theme& theme)
{
    // The grab can hold more pixels than the window has logical pixels; ratio converts between
    // them. Example: a 100-wide window grabbed 200 pixels wide gives 2.0, so a control at (10, 5)
    // sized 40x20 is measured at (20, 10) sized 80x40.
    const QImage shot = window->grab().toImage();
    const double ratio = shot.width() / std::max(1.0, static_cast<double>(window->width()));
    std::string found;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        // Controls of nested windows are judged when their own window is checked, and hidden ones
        // show nothing.
        if (c->window() != window || !c->isVisible()) continue;
        bool in_menu_bar = false;   // a menu bar keeps the desktop's look
        // Walks up to the window; c itself being a menu bar, or any menu bar between c and the
        // window, excludes it.
        for (QWidget* p = c; p && p != window; p = p->parentWidget())
            in_menu_bar = in_menu_bar || qobject_cast<QMenuBar*>(p);
        if (in_menu_bar) continue;
        const auto part = text_part(c);
        if (!part) continue;
        // The text part is in the control's coordinates; mapTo moves its corner into the window's.
        QRect at(c->mapTo(window, part->first.topLeft()), part->first.size());
        // Inside the control's outline, which a button draws darker than its face.
        if (at.width() > 12 && at.height() > 12) at.adjust(3, 3, -3, -3);
        const QRect px(at.topLeft() * ratio, at.size() * ratio);
        const QColor back = drawn_back(shot, px);
        // The Active group is read, so the colour judged is the one for a focused window, whatever
        // the focus during the test.
        const QColor fore = c->palette().color(QPalette::Active, part->second);
        // A control passes with no measurable background, a ratio of at least 3:1, or an exact
        // theme pair.
        if (!back.isValid() || contrast(fore, back) >= 3.0 || a_theme_pair(theme, back, fore))
            continue;
        // The report names a control by class name, replaced by its caption for labels, buttons
        // and group boxes and cut to 40 characters.
        QString name = c->metaObject()->className();
        if (auto* l = qobject_cast<QLabel*>(c)) name = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) name = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(c)) name = g->title();
        // Each failing control adds " [name: #fore on #back]", so an empty result means all
        // passed.
        found += " [" + name.left(40).toStdString() + ": " + fore.name().toStdString() + " on "
                 + back.name().toStdString() + "]";
    }
    return found;
}

// The captions that touch the box beside them: a label's text and a framed box (an
// entry field, a framed label, a list) in the same row with no pixel between them,
// as a row laid out without spacing leaves them.
std::string touching_captions(QWidget* window)
{
    // A control's rectangle in the window's coordinates, so controls under different parents can
    // be compared.
    auto at = [window](const QWidget* c) {
        return QRect(c->mapTo(window, QPoint(0, 0)), c->size());
    };
    // Boxed means any QFrame with a frame shape, or an entry field, spin box or combo box.
    auto boxed = [](const QWidget* c) {
        if (auto* f = qobject_cast<const QFrame*>(c)) return f->frameShape() != QFrame::NoFrame;
        return qobject_cast<const QLineEdit*>(c) || qobject_cast<const QAbstractSpinBox*>(c)
               || qobject_cast<const QComboBox*>(c);
    };
    std::string found;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* c : controls) {
        auto* caption = qobject_cast<QLabel*>(c);
        // Only visible, unframed labels with text that belong to this window count as captions.
        if (!caption || caption->window() != window || !caption->isVisible()
            || caption->text().isEmpty() || boxed(caption))
            continue;
        const QRect r = at(caption);
        for (QWidget* box : controls) {
            if (box->window() != window || !box->isVisible() || !boxed(box)) continue;
            const QRect b = at(box);
            // Two controls are in one row when their vertical ranges share at least one line.
            if (b.bottom() < r.top() || b.top() > r.bottom()) continue;   // another row
            // Example: a caption spanning x 10 to 59 and a box starting at 60 gives 60 - 59 - 1 =
            // 0, touching; a box starting at 62 gives 2. A box to the left is measured from its
            // right edge instead.
            const int gap =
                b.left() > r.left() ? b.left() - r.right() - 1 : r.left() - b.right() - 1;
            // A caption touching several boxes is listed once for each.
            if (gap == 0) found += " [" + caption->text().toStdString() + "]";
        }
    }
    return found;
}

// Eleven dark themes: every table entry is checked for low-contrast text and for captions pressed
// against boxes.
TEST_F(ThemedWindows, EveryTextOfEveryThemedWindowCanBeReadInTheDarkThemes)
{
    const std::vector<Themed> cases = themed();
    window->load();
    window->show();
    for (const char* name : {"Halloween", "Mono Dark", "Night Vision", "Owayke", "Coagulated",
                             "Grapes", "HaXb0x", "Jeans", "Blues", "Rain Forest", "Player Old"}) {
        // Checked before use_theme, so a missing name fails here with that name in the message.
        const look::Theme* t = look::find_theme(name);
        ASSERT_NE(t, nullptr) << name;
        use_theme(name);
        for (const Themed& c : cases)
            c.open([&](QWidget* w) {
                ASSERT_NE(w, nullptr) << c.window;
                // Both helpers return the list of offenders, so a failure shows which controls
                // broke the rule.
                EXPECT_EQ(unreadable_controls(w, *t), "") << name << ", " << c.window;
                EXPECT_EQ(touching_captions(w), "") << name << ", " << c.window;
            });
    }
}

}   // namespace
