#include "shell/windows/named_actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cassert>

namespace shell {

QMenu* NamedActions::add_menu(const QString& name, const QString& caption, QMenu* parent)
{
    QMenu* m = parent ? parent->addMenu(caption) : m_bar->addMenu(caption);
    m->menuAction()->setObjectName(name);
    m_menus[name] = m;
    return m;
}

QAction* NamedActions::add_action(QMenu* menu, const QString& name, const QString& caption,
                                  const QKeySequence& key)
{
    QAction* a = menu ? menu->addAction(caption) : m_bar->addAction(caption);
    a->setShortcut(key);
    a->setObjectName(name);
    m_actions[name] = a;
    return a;
}

QAction* NamedActions::add_command(QMenu* menu, const QString& name, const QString& caption,
                                   const QKeySequence& key, std::function<void()> command)
{
    QAction* a = add_action(menu, name, caption, key);
    QObject::connect(a, &QAction::triggered, a, std::move(command));
    return a;
}

namespace {
// Every name asked for is a constant of a `*command_ids.h`: one the window never
// added is a fault of the code, which a test build stops at with the name.
void check_known(bool known, const QString& name)
{
    if (known) return;
    qCritical("No menu or menu item named %s", qPrintable(name));
    assert(known && "a name no menu or menu item of the window has");
}
}   // namespace

QAction* NamedActions::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    check_known(it != m_actions.end(), name);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* NamedActions::menu(const QString& name) const
{
    const auto it = m_menus.find(name);
    check_known(it != m_menus.end(), name);
    return it == m_menus.end() ? nullptr : it->second;
}

}   // namespace shell
