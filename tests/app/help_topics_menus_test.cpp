#include "tests/app/every_window.h"

#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "services/autostart/auto_start_join.h"
#include "services/developer/developer_panel_join.h"
#include "services/help/help_documents.h"
#include "services/help/help_join.h"
#include "services/help/help_text.h"
#include "services/network/network_join.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "services/themes/theme_join.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <set>

namespace {

// Every window of the program with every service that adds menu items, as main() joins them.
struct EveryMenu : EveryWindow {
    EveryMenu()
    {
        basicedit::install_compile(ctx, run, windows, *window,
                                   *window->findChild<basicedit::BasicCompilerWindow*>());
        services::install_help(ctx, windows, window.get(), &wheel);
        services::install_shortcuts_panel(ctx, *window);
        services::install_auto_start(ctx, *window);
        services::install_developer_panel(ctx, *window);
        services::install_theme_items(ctx, windows, *window);
        services::install_network(ctx, windows, window.get());
    }
};

std::string help_topics_text()
{
    std::string shown;
    const auto doc =
        services::parse_help_text(services::shipped_help_text(services::DocKind::topics));
    for (const services::DocLine& line : doc.doc_lines) shown += line.text + "\n";
    return shown;
}

// The caption as the menu shows it: without the key after a TAB, its "&" marks gone
// and "&&" shown as one "&". A leading "&1 " only numbers the item for the keyboard.
std::string caption_of(const QAction* a)
{
    QString t = a->text().section(QLatin1Char('\t'), 0, 0);
    if (t.size() > 3 && t[0] == QLatin1Char('&') && t[1].isDigit() && t[2] == QLatin1Char(' '))
        t = t.mid(3);
    QString shown;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&') && ++i == t.size()) break;
        shown += t[i];
    }
    return shown.trimmed().toStdString();
}

// The window a menu belongs to (a menu is a window of its own).
const QWidget* window_of(const QWidget* w)
{
    while (w->parentWidget() && (qobject_cast<const QMenu*>(w) || !w->isWindow()))
        w = w->parentWidget();
    return w;
}

// A command that lands in a menu without a word in Help Topics fails here by its name.
TEST_F(EveryMenu, EveryMenuItemOfEveryWindowIsMentionedInHelpTopics)
{
    const std::string topics = help_topics_text();
    ASSERT_FALSE(topics.empty()) << "the built-in helptopics.txt is missing";

    std::set<const QAction*> seen;
    int checked = 0;
    auto check_menu = [&](const QWidget* owner, const QList<QAction*>& actions) {
        for (const QAction* a : actions) {
            if (a->isSeparator() || !seen.insert(a).second) continue;
            const std::string caption = caption_of(a);
            if (caption.empty()) continue;
            ++checked;
            EXPECT_NE(topics.find(caption), std::string::npos)
                << "\"" << caption << "\" (" << a->objectName().toStdString() << ") of "
                << window_of(owner)->metaObject()->className() << " is not in Help Topics";
        }
    };
    QList<QWidget*> owners = window->findChildren<QWidget*>();
    owners.prepend(window.get());
    for (const QWidget* w : owners) {
        if (const auto* bar = qobject_cast<const QMenuBar*>(w)) check_menu(bar, bar->actions());
        if (const auto* menu = qobject_cast<const QMenu*>(w)) check_menu(menu, menu->actions());
    }
    // The main window's menus and the tool windows' menus were all reached.
    EXPECT_GT(checked, 150);
}

}   // namespace
