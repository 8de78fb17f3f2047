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
#include "shell/windows/tool_window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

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

// Each topic's shown text by its heading: from its <topic> line to the next one.
std::map<std::string, std::string> help_topics()
{
    std::map<std::string, std::string> topics;
    const auto doc =
        services::parse_help_text(services::shipped_help_text(services::DocKind::topics));
    std::string* topic = nullptr;
    for (const services::DocLine& line : doc.doc_lines) {
        if (line.style == services::LineStyle::topic) topic = &topics[line.text];
        if (topic) *topic += line.text + "\n";
    }
    return topics;
}

// The topic that describes each window with menus.
const std::map<shell::Form, std::string>& topic_of_window()
{
    using shell::Form;
    static const std::map<Form, std::string> topics = {
        {Form::main, "Main Window"},
        {Form::assembler_editor, "Assembler Editor"},
        {Form::basic_editor, "BASIC Compiler"},
        {Form::basic_editor_2, "BASIC Compiler"},
        {Form::warnings_viewer, "BASIC Compiler"},
        {Form::disassembler, "Disassembler"},
        {Form::log_viewer, "Simulation Log Viewer"},
        {Form::watch, "Watch Variables"},
        {Form::text_viewer, "Text Viewer"},
        {Form::help_viewer, "Help Viewer"},
    };
    return topics;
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

// The key of an item as a topic writes it ("Ctrl+F1"), or empty.
std::string key_of(const QAction* a)
{
    if (!a->shortcut().isEmpty())
        return a->shortcut().toString(QKeySequence::PortableText).toStdString();
    return a->text().section(QLatin1Char('\t'), 1).trimmed().toStdString();
}

// A command that lands in a menu without a word in its window's topic fails here by
// its name: every window the program opens is reached, the ones made on first use too.
TEST_F(EveryMenu, EveryMenuItemOfEveryWindowIsMentionedInHelpTopics)
{
    const std::map<std::string, std::string> topics = help_topics();
    ASSERT_FALSE(topics.empty()) << "the built-in helptopics.txt is missing";

    // Every Tools item makes and opens its window; then every tool window there is opens.
    for (QAction* a : window->menu(QString::fromLatin1(shell::cmd::menu4))->actions())
        if (!a->isSeparator()) a->trigger();
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = dynamic_cast<shell::ToolWindow*>(w); t && !t->is_loaded()) t->open_window();
    QApplication::processEvents();

    std::vector<std::pair<shell::Form, const QWidget*>> reached = {
        {shell::Form::main, window.get()}};
    for (int n = 1; n <= 100; ++n)
        if (const QWidget* w = windows.window(static_cast<shell::Form>(n)))
            reached.emplace_back(static_cast<shell::Form>(n), w);

    std::set<const QWidget*> walked;
    std::set<const QAction*> seen;
    std::map<shell::Form, int> checked;
    for (const auto& [form, w] : reached) {
        const char* name = w->metaObject()->className();
        SCOPED_TRACE(name);
        const auto topic = topic_of_window().find(form);
        const std::string* text = nullptr;
        if (topic != topic_of_window().end()) {
            ASSERT_TRUE(topics.count(topic->second)) << "no topic " << topic->second;
            text = &topics.at(topic->second);
        }
        QList<QWidget*> menus = w->findChildren<QWidget*>();
        menus.prepend(const_cast<QWidget*>(w));
        for (const QWidget* m : menus) {
            if ((!qobject_cast<const QMenuBar*>(m) && !qobject_cast<const QMenu*>(m))
                || window_of(m) != w)
                continue;
            walked.insert(m);
            for (const QAction* a : m->actions()) {
                const std::string caption = caption_of(a);
                if (a->isSeparator() || caption.empty() || !seen.insert(a).second) continue;
                ++checked[form];
                if (!text) {
                    ADD_FAILURE() << name << " has menus but no topic to describe them";
                    continue;
                }
                EXPECT_NE(text->find(caption), std::string::npos)
                    << "\"" << caption << "\" (" << a->objectName().toStdString()
                    << ") is not in the topic " << topic->second;
                const std::string key = key_of(a);
                EXPECT_TRUE(key.empty() || text->find(key) != std::string::npos)
                    << "the key " << key << " of \"" << caption << "\" is not in the topic "
                    << topic->second;
            }
        }
    }
    // No menu lives in a window the walk did not reach.
    for (const QWidget* m : QApplication::allWidgets()) {
        if ((qobject_cast<const QMenu*>(m) || qobject_cast<const QMenuBar*>(m))
            && !m->actions().isEmpty()) {
            EXPECT_TRUE(walked.count(m))
                << "a menu of " << window_of(m)->metaObject()->className() << " in no open window";
        }
    }
    // Every window the topics name showed its menus, the assembler editor's among them.
    for (const auto& [form, topic] : topic_of_window())
        EXPECT_GT(checked[form], 0) << "no menu item of the window of " << topic;
}

}   // namespace
