#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;

namespace shell {

// A window's menus and menu items by name (the constants of each `*command_ids.h`): its commands, the
// shortcut captions and the tests reach them that way.
class NamedActions {
public:
    explicit NamedActions(QMenuBar* bar) : m_bar(bar) {}

    // A menu on the menu bar, or inside `parent`.
    QMenu* add_menu(const QString& name, const QString& caption, QMenu* parent = nullptr);
    // An item of `menu`, or of the menu bar itself when `menu` is null.
    QAction* add_action(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& key = {});
    // An item that runs `command` when chosen.
    QAction* add_command(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& key, std::function<void()> command);
    // An action made elsewhere, kept under `name`.
    void add_named(const QString& name, QAction* action) { m_actions[name] = action; }

    // The item or menu of that name. A name the window never added stops a test
    // build (assertions on) and is null in a release build.
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    const std::map<QString, QMenu*>& menus() const { return m_menus; }
    const std::map<QString, QAction*>& actions() const { return m_actions; }

private:
    QMenuBar* m_bar;
    std::map<QString, QMenu*> m_menus;
    std::map<QString, QAction*> m_actions;
};

}   // namespace shell
