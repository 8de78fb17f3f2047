/*
 * Creates the help viewer and registers its entry points with the shell: three Help menu handlers
 * in dialogs_by_item and the show_reference_manual and focuskeyword callbacks, each capturing the
 * viewer pointer. A HelpJoin parented to the main window removes all five when that window is
 * destroyed, so the shell holds nothing that still calls into the viewer.
 */
#include "services/help/help_join.h"

#include "services/help/help_viewer_window.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"

#include <QObject>

namespace services {
namespace {

// install_help registers the handlers by index into this array, so the order matters.
const char* const help_items[] = {shell::cmd::menuhelptopics,
                                  shell::cmd::menubasiccompilerreferencemanual,
                                  shell::cmd::menuexternalmodulesmanual};

// Clears what the viewer offered the shell when the main window goes.
class HelpJoin final : public QObject {
public:
    HelpJoin(shell::AppContext& ctx, QWidget* main) : QObject(main), m_ctx(ctx) {}
    ~HelpJoin() override
    {
        for (const char* item : help_items)
            m_ctx.services.dialogs_by_item.erase(QString::fromLatin1(item));
        m_ctx.services.show_reference_manual = nullptr;
        m_ctx.services.focuskeyword = nullptr;
    }

private:
    shell::AppContext& m_ctx;
};

}   // namespace

HelpViewerWindow* install_help(shell::AppContext& ctx, shell::WindowRegistry& windows,
                               QWidget* main, shell::WheelHook* wheel)
{
    auto* w = new HelpViewerWindow(ctx, windows, main);
    // Owned by main through its QObject parent; no pointer to it is kept.
    new HelpJoin(ctx, main);
    if (wheel) w->hook_wheel(wheel);
    auto& items = ctx.services.dialogs_by_item;
    items[QString::fromLatin1(help_items[0])] = [w] { w->showhelptopics(); };
    items[QString::fromLatin1(help_items[1])] = [w] { w->showbasiccompilerreferencemanual(); };
    items[QString::fromLatin1(help_items[2])] = [w] { w->showexternalmodulesmanual(); };
    // The BASIC window's command brings the viewer to the front when it already
    // shows the reference manual.
    ctx.services.show_reference_manual = [w] {
        if (w->is_loaded() && w->doc_kind() == DocKind::reference) w->open_window();
        else w->showbasiccompilerreferencemanual();
    };
    // Context help does nothing until the viewer has loaded a document.
    ctx.services.focuskeyword = [w](const QString& ul) {
        if (w->is_loaded()) w->focuskeyword(ul);
    };
    return w;
}

}   // namespace services
