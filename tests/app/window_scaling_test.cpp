#include "tests/app/whole_program.h"
#include "tests/support/placed.h"
#include "tests/support/wait.h"

#include "asmedit/format_options_dialog.h"
#include "disasm/disassembler_window.h"
#include "services/developer/developer_panel_join.h"
#include "services/network/update_check_window.h"
#include "services/shortcuts/shortcut_commands.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "services/themes/resize_windows_dialog.h"
#include "shell/boxes/input_box_dialog.h"
#include "shell/boxes/message_box_dialog.h"
#include "views/ascii_keyboard_dialog.h"
#include "views/devices_window.h"
#include "views/value_prompt_dialog.h"

#include "look/scaling_model.h"
#include "shell/command_ids.h"
#include "shell/windows/elided_label.h"
#include "shell/windows/tool_window.h"
#include "shell/windows/window_look.h"
#include "views/memory_editor_grid_widget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

using shell::Form;

struct Shown {
    QRect frame;
    QSize size;
    double font;
    QStringList lines;
};

TEST_F(EveryWindow, WindowsGroupAt150AndBackKeepsPlaceAndContent)
{
    window->load();
    window->show();
    for (const char* item :
         {shell::cmd::menueditor, shell::cmd::menuperipheral, shell::cmd::menuio})
        window->action(QString::fromLatin1(item))->trigger();
    // A window opened before it was framed is placed again once the frame is known;
    // that must not come after the rescale, which would place the grown frame.
    ASSERT_TRUE(corvantis_test::wait_until_placed());
    auto shown = [this](Form f) {
        QWidget* w = windows.window(f);
        QStringList lines;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (auto* g = dynamic_cast<views::ByteGridWidget*>(c)) lines = g->lines();
        QWidget* grid_or_self = w;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (dynamic_cast<views::ByteGridWidget*>(c)) grid_or_self = c;
        return Shown{w->frameGeometry(), w->size(), grid_or_self->font().pointSizeF(), lines};
    };
    const Form forms[] = {Form::memory_editor, Form::devices, Form::ports_editor};
    std::vector<Shown> before;
    for (Form f : forms) before.push_back(shown(f));

    look::save_scale_percent(store, look::ScaleGroup::windows, 150);
    windows.rescale_windows();
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(static_cast<int>(forms[i]));
        const Shown at150 = shown(forms[i]);
        EXPECT_GT(at150.size.width(), before[i].size.width());
        EXPECT_GT(at150.size.height(), before[i].size.height());
        // Up to 150 %, less where the window would pass 90 % of the screen.
        const double applied =
            dynamic_cast<shell::ToolWindow*>(windows.window(forms[i]))->look().scale_applied();
        EXPECT_GT(applied, 1.0);
        EXPECT_LE(applied, 1.5);
        EXPECT_NEAR(at150.font, before[i].font * applied, 0.05);
        EXPECT_EQ(at150.frame.topLeft(), before[i].frame.topLeft());
    }

    look::save_scale_percent(store, look::ScaleGroup::windows, 100);
    windows.rescale_windows();
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(static_cast<int>(forms[i]));
        const Shown back = shown(forms[i]);
        EXPECT_EQ(back.size, before[i].size);
        EXPECT_EQ(back.frame.topLeft(), before[i].frame.topLeft());
        EXPECT_EQ(back.font, before[i].font);
        EXPECT_EQ(back.lines, before[i].lines);
    }
}

}   // namespace

namespace {

// Where a control's text is cut: a label, a check box or an option narrower or
// lower than its size hint, a button narrower than its text, a frame narrower
// than its title. Empty when every visible control of the window is whole.
std::string cut_controls(QWidget* window)
{
    std::string cut;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->window() != window || !c->isVisible()) continue;
        const QSize size = c->size();
        bool whole = true;
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            if (b->text().isEmpty()) continue;
            const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
            whole = text.width() <= size.width() && text.height() <= size.height();
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            whole = g->fontMetrics().horizontalAdvance(g->title()) < size.width();
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            if (l->text().isEmpty()) continue;
            if (l->wordWrap()) whole = l->heightForWidth(size.width()) <= size.height();
            else
                whole = l->sizeHint().width() <= size.width()
                        && l->sizeHint().height() <= size.height();
        } else if (qobject_cast<QAbstractButton*>(c)) {
            whole =
                c->sizeHint().width() <= size.width() && c->sizeHint().height() <= size.height();
        }
        if (!whole) {
            const auto* b = qobject_cast<QAbstractButton*>(c);
            const auto* l = qobject_cast<QLabel*>(c);
            cut += " [" + (b ? b->text() : l ? l->text() : c->objectName()).toStdString() + "]";
        }
    }
    return cut;
}

struct Scaled {
    const char* window;
    look::ScaleGroup group;
    Open open;
};

// Every window that scales, with its group.
struct ScaledWindows : WholeProgram {
    std::vector<Scaled> scaled();
    // The stored factor of the group, taken as "Apply" of Resize Windows takes it.
    void use_percent(look::ScaleGroup group, int percent)
    {
        look::save_scale_percent(store, group, percent);
        if (group == look::ScaleGroup::main) {
            window->look().apply_scale();
            ctx.services.shortcuts_layout_main();
        }
        if (group == look::ScaleGroup::windows) windows.rescale_windows();
        QApplication::processEvents();
    }
    // Opens every scaled window at 100, 150 and 200 % and hands it to `look`.
    void at_each_factor(const std::function<void(const Scaled&, int percent, QWidget*)>& look)
    {
        const std::vector<Scaled> cases = scaled();
        window->load();
        window->show();
        for (int percent : {100, 150, 200}) {
            for (const Scaled& c : cases) {
                SCOPED_TRACE(std::string(c.window) + " at " + std::to_string(percent) + " %");
                use_percent(c.group, percent);
                c.open([&](QWidget* w) {
                    ASSERT_NE(w, nullptr);
                    QApplication::processEvents();
                    look(c, percent, w);
                });
            }
        }
    }
};

std::vector<Scaled> ScaledWindows::scaled()
{
    using look::ScaleGroup;
    return {
        {"main", ScaleGroup::main, [this](const Look& look) { look(window.get()); }},
        {"Memory Editor", ScaleGroup::windows, tool(shell::cmd::menueditor, Form::memory_editor)},
        {"Memory Editor 2", ScaleGroup::windows,
         tool(shell::cmd::menueditor2, Form::memory_editor_2)},
        {"Peripheral Devices", ScaleGroup::windows,
         tool(shell::cmd::menuperipheral, Form::devices)},
        {"I/O Ports Editor", ScaleGroup::windows, tool(shell::cmd::menuio, Form::ports_editor)},
        {"IN prompt", ScaleGroup::windows,
         modal([this] { views::InPromptDialog::ask(ctx, run, "a", "b", window.get()); })},
        {"ASCII Keyboard", ScaleGroup::windows,
         modal([this] { views::AsciiKeyboardDialog::pick(ctx, 65, window.get()); })},
        {"HEX prompt", ScaleGroup::windows,
         modal([this] { views::HexPromptDialog::ask(ctx, window.get()); })},
        {"Check For Updates", ScaleGroup::dialogs,
         tool(shell::cmd::menuupdates, Form::update_check, true)},
        {"Assembler Format Code Options", ScaleGroup::dialogs,
         made([this] { return std::make_unique<asmedit::FormatOptionsDialog>(ctx, nullptr); })},
        {"Input Box", ScaleGroup::dialogs, made([this] {
             return std::make_unique<shell::InputBoxDialog>("Enter new value supplied:", "text",
                                                            nullptr, &ctx);
         })},
        {"Message Box", ScaleGroup::dialogs, made([this] {
             return std::make_unique<shell::MessageBoxDialog>(
                 "A message of some length", platform::MsgStyle::question, nullptr, &ctx);
         })},
        {"Resize Windows", ScaleGroup::resize_dialog,
         modal([this] { window->action(QString(shell::cmd::menuresize))->trigger(); })},
    };
}

TEST_F(ScaledWindows, EveryControlOfAScaledWindowStaysWholeAtEachFactor)
{
    at_each_factor([](const Scaled&, int, QWidget* w) { EXPECT_EQ(cut_controls(w), ""); });
}

// What scaling changes in a window: its outer size, the point size of each of its
// own controls (a menu bar keeps the desktop's), in the order they were made, and
// the width of each picture it shows.
struct Measured {
    QSize frame;
    std::vector<double> fonts;
    std::vector<std::string> names;   // of the controls, for a message
    std::vector<int> pictures;
    QSize room;   // the screen's available size
};

Measured measure(QWidget* w)
{
    Measured m{w->frameGeometry().size(), {}, {}, {}, w->screen()->availableGeometry().size()};
    for (QWidget* c : w->findChildren<QWidget*>()) {
        bool in_menu_bar = false;
        for (QWidget* p = c; p && p != w; p = p->parentWidget())
            in_menu_bar = in_menu_bar || qobject_cast<QMenuBar*>(p);
        if (c->window() != w || in_menu_bar) continue;
        m.fonts.push_back(c->font().pointSizeF());
        QString name = c->metaObject()->className();
        if (auto* l = qobject_cast<QLabel*>(c)) name += QLatin1Char(' ') + l->text().left(20);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) name += QLatin1Char(' ') + b->text();
        m.names.push_back(name.toStdString());
        if (auto* l = qobject_cast<QLabel*>(c); l && !l->pixmap().isNull())
            m.pictures.push_back(l->pixmap().width());
    }
    return m;
}

TEST_F(ScaledWindows, EachScaledWindowGrowsItsWidthAndEveryFontByItsFactor)
{
    std::map<std::string, Measured> at100;
    at_each_factor([&](const Scaled& c, int percent, QWidget* w) {
        const Measured now = measure(w);
        if (percent == 100) {
            at100[c.window] = now;
            return;
        }
        const Measured& design = at100[c.window];
        // Every window but the main window stays within 90 % of the screen.
        double factor = percent / 100.0;
        if (c.group != look::ScaleGroup::main)
            factor = std::min({factor, 0.9 * now.room.width() / design.frame.width(),
                               0.9 * now.room.height() / design.frame.height()});
        const double font_factor =
            c.group == look::ScaleGroup::main ? factor + (factor - 1) * 0.1 : factor;
        // The window's frame and a few of the desktop's least sizes keep their pixels.
        const double widened = static_cast<double>(now.frame.width()) / design.frame.width();
        EXPECT_GE(widened, factor * 0.85);
        EXPECT_LE(widened, factor * 1.1);
        ASSERT_EQ(now.fonts.size(), design.fonts.size());
        std::string off;
        for (std::size_t i = 0; i < now.fonts.size(); ++i)
            if (std::abs(now.fonts[i] / design.fonts[i] - font_factor) > font_factor * 0.03)
                off += " [" + now.names[i] + " " + std::to_string(now.fonts[i]) + " pt]";
        EXPECT_EQ(off, "") << "fonts at " << font_factor << " times their size";
        ASSERT_EQ(now.pictures.size(), design.pictures.size());
        for (std::size_t i = 0; i < now.pictures.size(); ++i)
            EXPECT_NEAR(static_cast<double>(now.pictures[i]) / design.pictures[i], factor,
                        factor * 0.1)
                << "picture " << i;
    });
}

// The caption and the menu bar keep their height: the bar stays in the desktop's
// font, as its drop-down menus do.
TEST_F(ScaledWindows, TheMainWindowsMenuBarKeepsTheDesktopsFontAtEachFactor)
{
    window->load();
    window->show();
    QMenuBar* bar = window->menuBar();
    const QFont desktop = QApplication::font(bar);
    std::map<int, int> heights;
    for (int percent : {100, 200}) {
        SCOPED_TRACE(percent);
        use_percent(look::ScaleGroup::main, percent);
        EXPECT_EQ(bar->font().pointSizeF(), desktop.pointSizeF());
        EXPECT_EQ(bar->font().family(), desktop.family());
        heights[percent] = bar->height();
    }
    EXPECT_EQ(heights[200], heights[100]);
}

// A window opened at a stored factor, as at a start: its status line shows nothing
// until a program is loaded or the update check goes online, and the developer
// button shows only after F12. None of them may change the window's size: an empty
// line stands as high as a line of text, and the button has its own place.
struct FirstText : ScaledWindows, testing::WithParamInterface<int> {};

TEST_P(FirstText, AStatusLineGettingTextOrTheDeveloperButtonChangesNoWindowSize)
{
    const int percent = GetParam();
    look::save_scale_percent(store, look::ScaleGroup::main, percent);
    look::save_scale_percent(store, look::ScaleGroup::dialogs, percent);
    services::install_developer_panel(ctx, *window);
    const QByteArray program("\x3E\x01\x76", 3);   // LD A,1; HALT
    const QString short_path = file(QStringLiteral("short.obj"), program);
    // Past 55 characters the program line shows the path's end in a second label.
    const QString folder = QStringLiteral("a folder whose name makes the path long enough");
    ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    const QString long_path = file(folder + QStringLiteral("/long.obj"), program);
    ASSERT_GT(long_path.size(), 55);
    window->load();
    window->show();
    ASSERT_TRUE(corvantis_test::wait_until_placed());
    QApplication::processEvents();

    // Each step against the size the window opened with.
    auto unchanged = [](QWidget* w, const QSize& opened, const char* step) {
        // A layout passes a new size up one level per pass.
        for (int pass = 0; pass < 5; ++pass) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        EXPECT_EQ(w->width(), opened.width()) << step;
        EXPECT_EQ(w->height(), opened.height()) << step;
    };
    const QSize main_opened = window->size();
    ASSERT_TRUE(window->program_label()->text().isEmpty());
    ASSERT_TRUE(window->load_program_file(short_path));
    unchanged(window.get(), main_opened, "a program loaded");
    ASSERT_TRUE(window->load_program_file(long_path));
    ASSERT_TRUE(window->program_label_short()->isVisible());
    unchanged(window.get(), main_opened, "a program with a long path loaded");
    dialogs.script_inputs({{QStringLiteral("brandivel7264")}});
    window->developer_prompt();
    ASSERT_TRUE(window->developer_button()->isVisible());
    unchanged(window.get(), main_opened, "the developer button shown");
    // In the register area at 6180, 420 twips, 375 x 315 twips, by the window's factor.
    const double f = window->look().scale_applied();
    const QRect button = window->developer_button()->geometry();
    EXPECT_NEAR(button.left(), 412 * f, 1);
    EXPECT_NEAR(button.top(), 28 * f, 1);
    EXPECT_NEAR(button.width(), 25 * f, 1);
    EXPECT_NEAR(button.height(), 21 * f, 1);
    EXPECT_EQ(window->developer_button()->parentWidget(), window->panel()->parentWidget());

    window->action(QString(shell::cmd::menuupdates))->trigger();
    auto* updates =
        dynamic_cast<services::UpdateCheckWindow*>(windows.window(shell::Form::update_check));
    ASSERT_NE(updates, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(updates->status_text().isEmpty());
    const QSize updates_opened = updates->size();
    updates->go_online_click();
    corvantis_test::wait_until([&] { return !updates->status_text().isEmpty(); });
    ASSERT_FALSE(updates->status_text().isEmpty());
    unchanged(updates, updates_opened, "the update check's status");
    updates->unload();
}

INSTANTIATE_TEST_SUITE_P(AtEachFactor, FirstText, testing::Values(100, 150, 200));

// A window first scaled at a factor (opened at a start with a stored one) has the
// size and the gaps of one first shown at 100 % and taken to that factor later: an
// inner layout that takes its spacing from the one around it keeps its own at 100 %.
TEST_F(WholeProgram, AWindowFirstScaledAtAFactorIsLikeOneTakenThereLater)
{
    struct Made {
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        std::unique_ptr<shell::WindowLook> look;
        std::vector<QLayout*> layouts;
    };
    auto make = [this] {
        Made m;
        auto* outer = new QVBoxLayout(m.window.get());
        auto* grid = new QGridLayout;   // its spacing comes from the outer layout
        for (int i = 0; i < 4; ++i)
            grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(i), m.window.get()), i / 2,
                            i % 2);
        outer->addLayout(grid);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Caption"), m.window.get()));
        row->addWidget(new QLabel(QStringLiteral("Value"), m.window.get()));
        outer->addLayout(row);
        m.layouts = {outer, grid, row};
        m.look = std::make_unique<shell::WindowLook>(*m.window, ctx);
        m.look->set_scale(look::ScaleGroup::windows, look::ScaleMode::caption);
        return m;
    };
    auto gaps = [](const Made& m) {
        std::vector<int> g;
        for (QLayout* l : m.layouts) {
            g.push_back(l->contentsMargins().top());
            if (auto* grid = qobject_cast<QGridLayout*>(l)) g.push_back(grid->verticalSpacing());
            else g.push_back(l->spacing());
        }
        return g;
    };
    for (int percent : {150, 200}) {
        SCOPED_TRACE(percent);
        look::save_scale_percent(store, look::ScaleGroup::windows, percent);
        Made at_once = make();
        at_once.look->apply_scale();
        look::save_scale_percent(store, look::ScaleGroup::windows, 100);
        Made later = make();
        later.look->apply_scale();
        look::save_scale_percent(store, look::ScaleGroup::windows, percent);
        later.look->apply_scale();
        EXPECT_EQ(gaps(at_once), gaps(later));
        EXPECT_EQ(at_once.window->size().width(), later.window->size().width());
        EXPECT_EQ(at_once.window->size().height(), later.window->size().height());
    }
}

// Every label a scaled window shows empty stands as high as a line of its text, as
// the same label with text would: a line that gets its text later moves nothing.
TEST_F(ScaledWindows, AnEmptyLabelOfAScaledWindowIsAsHighAsALineOfItsText)
{
    at_each_factor([](const Scaled&, int, QWidget* w) {
        std::string thin;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->window() != w || !l->isVisible() || !l->text().isEmpty()
                || !l->pixmap().isNull())
                continue;
            // As high as the label asks to be with a line of text; then empty again.
            l->setText(QStringLiteral("X"));
            const int line = l->sizeHint().height();
            l->clear();
            if (l->height() < line)
                thin += " [" + std::to_string(l->height()) + " px for a line of "
                        + std::to_string(line) + "]";
        }
        EXPECT_EQ(thin, "");
    });
}

TEST_F(WholeProgram, TheDevicesLampsKeepTheirPlacesAtEachFactor)
{
    window->load();
    window->show();
    // Opened first at a factor, as at a start with a stored one.
    look::save_scale_percent(store, look::ScaleGroup::windows, 150);
    window->action(QString(shell::cmd::menuperipheral))->trigger();
    auto* devices = dynamic_cast<views::DevicesWindow*>(windows.window(Form::devices));
    ASSERT_NE(devices, nullptr);
    devices->load();
    ctx.port_devices.devices[0].on = true;
    ctx.port_devices.devices[0].input = true;
    devices->frame(1)->setEnabled(true);   // as switching it on does
    for (int percent : {150, 200, 100, 125}) {
        SCOPED_TRACE(percent);
        look::save_scale_percent(store, look::ScaleGroup::windows, percent);
        windows.rescale_windows();
        QApplication::processEvents();
        const double s = devices->look().scale_applied();
        // The first lamp (bit 7) starts at 1680 twips, right of "OUT".
        const double lamp_left = 112 * s;
        EXPECT_LE(devices->out_option(1)->geometry().right(), lamp_left);
        EXPECT_LE(devices->value_label(1)->geometry().left(), devices->frame(1)->width());
        // A click on the centre of the lamp of bit 0 still toggles that bit.
        const int before = ctx.port_devices.devices[0].value;
        QTest::mouseClick(
            devices->frame(1), Qt::LeftButton, {},
            QPoint(static_cast<int>((112 + 7 * 16 + 8) * s), static_cast<int>(24 * s)));
        EXPECT_EQ(ctx.port_devices.devices[0].value ^ before, 1);
        // The terminals' links are in the window's font, not scaled once more.
        for (const char* link : {"Send String", "Send Hex Bytes", "Send Dec Bytes"}) {
            QLabel* l = nullptr;
            for (QLabel* c : devices->findChildren<QLabel*>())
                if (c->text() == QLatin1String(link)) l = c;
            ASSERT_NE(l, nullptr) << link;
            EXPECT_EQ(l->font().pointSizeF(), devices->font().pointSizeF()) << link;
        }
    }
}

TEST_F(WholeProgram, AWindowOutsideTheScaledGroupsKeepsItsSizeAndFontsWhenTheMainWindowScales)
{
    window->load();
    window->show();
    for (const char* item :
         {shell::cmd::menucompiler, shell::cmd::menuassembler, shell::cmd::menuwatch,
          shell::cmd::menulogviewer, shell::cmd::menudisassembler, shell::cmd::menuieee754,
          shell::cmd::menuinteractive, shell::cmd::menuexternal, shell::cmd::menuhelptopics,
          shell::cmd::menubugreport})
        window->action(QString::fromLatin1(item))->trigger();
    // Layouts settle over more than one pass (the help viewer grows a few pixels late).
    for (int pass = 0; pass < 5; ++pass) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    using Fonts = std::map<QWidget*, double>;
    auto fonts_of = [](QWidget* w) {
        Fonts f{{w, w->font().pointSizeF()}};
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->window() == w) f[c] = c->font().pointSizeF();
        return f;
    };
    std::map<int, std::pair<QSize, Fonts>> before;
    for (int n = 2; n <= 100; ++n)
        if (QWidget* w = windows.window(static_cast<Form>(n))) before[n] = {w->size(), fonts_of(w)};
    ASSERT_GE(before.size(), 10u);
    for (int percent : {200, 150}) {
        SCOPED_TRACE(percent);
        look::save_scale_percent(store, look::ScaleGroup::main, percent);
        window->look().apply_scale();
        ctx.services.shortcuts_layout_main();
        QApplication::processEvents();
        for (const auto& [n, shown] : before) {
            SCOPED_TRACE(n);
            QWidget* w = windows.window(static_cast<Form>(n));
            EXPECT_EQ(w->size(), shown.first);
            EXPECT_EQ(fonts_of(w), shown.second);
        }
    }
    // The help text stands in the main font at "Help Font Size".
    EXPECT_EQ(help->text_pane()->font().pointSize(), 8);
    EXPECT_EQ(help->text_pane()->font().family(),
              QString::fromStdString(store.get_setting("Main Font", "Tahoma")));
}

TEST_F(WholeProgram, ApplyInResizeWindowsLeavesTheDialogsOwnSizeAlone)
{
    window->load();
    window->show();
    modal([this] { window->action(QString(shell::cmd::menuresize))->trigger(); })([&](QWidget* w) {
        auto* d = qobject_cast<services::ResizeWindowsDialog*>(w);
        ASSERT_NE(d, nullptr);
        std::map<QWidget*, double> fonts;
        for (QWidget* c : d->findChildren<QWidget*>()) fonts[c] = c->font().pointSizeF();
        const QSize size = d->size();
        d->slider(0)->setValue(200);
        d->apply_button()->click();
        QApplication::processEvents();
        EXPECT_EQ(d->size(), size);
        for (const auto& [c, points] : fonts) EXPECT_EQ(c->font().pointSizeF(), points);
    });
}

// The text a label draws: an elided label what fits of its text, any other all of it.
QString drawn_text(const QLabel* label)
{
    if (const auto* e = dynamic_cast<const shell::ElidedLabel*>(label)) return e->shown_text();
    return label->text();
}

// From 56 characters a path's end lies over the whole path, in the main window's program
// line and in the disassembler's box. Drawn centred in full it ran past the disassembler's
// box at both ends, so neither its "..." nor its extension showed. At each factor every
// such label draws within its box, the cut marked at the left and the file name whole.
struct LongPath : ScaledWindows, testing::WithParamInterface<int> {};

TEST_P(LongPath, APathsEndFitsItsBoxInTheMainWindowAndTheDisassembler)
{
    const int percent = GetParam();
    for (look::ScaleGroup g :
         {look::ScaleGroup::main, look::ScaleGroup::windows, look::ScaleGroup::dialogs})
        look::save_scale_percent(store, g, percent);
    window->load();
    window->show();
    const QByteArray program("\x3E\x01\x76", 3);   // LD A,1; HALT
    const QString folder = dir.path() + QLatin1Char('/');
    for (int length : {56, 160}) {
        SCOPED_TRACE(testing::Message() << length << " characters at " << percent << " %");
        const QString name = QString(length - folder.size() - 6, QLatin1Char('x')) + "-1.obj";
        const QString path = file(name, program);
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(window->load_program_file(path));
        // The disassembler opens on the simulator's program (Auto Load, on at first).
        window->action(QString(shell::cmd::menudisassembler))->trigger();
        auto* disassembler =
            dynamic_cast<disasm::DisassemblerWindow*>(windows.window(Form::disassembler));
        ASSERT_NE(disassembler, nullptr);
        QApplication::processEvents();
        ASSERT_EQ(disassembler->path_label()->text(), path);
        const std::pair<const char*, QLabel*> labels[] = {
            {"main window", window->program_label_short()},
            {"disassembler", disassembler->path_label_short()}};
        for (const auto& [where, label] : labels) {
            SCOPED_TRACE(where);
            ASSERT_TRUE(label->isVisible());
            const QString drawn = drawn_text(label);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(drawn), label->contentsRect().width())
                << drawn.toStdString();
            EXPECT_TRUE(drawn.startsWith(QStringLiteral("...")) || drawn.startsWith(QChar(0x2026)))
                << drawn.toStdString();
            EXPECT_TRUE(drawn.endsWith(QStringLiteral("x-1.obj"))) << drawn.toStdString();
        }
        disassembler->unload();
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachFactor, LongPath, testing::Values(100, 150, 200));

TEST_F(WholeProgram, TheShortcutsPanelFollowsTheMainWindowsFactor)
{
    store.save_setting_long(std::string(services::lines_setting), 1);
    store.save_setting_long(services::slot_setting_name(0, 0), 1);
    window->load();
    window->show();
    auto* panel = window->findChild<services::ShortcutPanelWidget*>();
    ASSERT_NE(panel, nullptr);
    std::map<int, std::pair<int, double>> shown;   // factor: panel height, button font
    for (int percent : {100, 200}) {
        look::save_scale_percent(store, look::ScaleGroup::main, percent);
        window->look().apply_scale();
        ctx.services.shortcuts_layout_main();
        QApplication::processEvents();
        ASSERT_TRUE(panel->isVisible());
        shown[percent] = {panel->height(), panel->button(0, 0)->font().pointSizeF()};
        // In the main window's font, scaled once.
        EXPECT_NEAR(panel->button(0, 0)->font().pointSizeF(), window->font().pointSizeF(), 0.01);
    }
    EXPECT_GE(shown[200].first, shown[100].first * 19 / 10);
    EXPECT_GE(shown[200].second, shown[100].second * 1.9);
}

}   // namespace
