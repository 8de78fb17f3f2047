/*
 * Joins only the IEEE 754 tool and the text viewer. It creates both as children of main, makes the
 * step recompute its routes whenever either opens or closes, fills the two text-showing service
 * hooks, registers as the step's debug receiver and adds a single Tools item.
 */
#include "debug/debug_tools_window.h"

#include "debug/ieee754_window.h"
#include "debug/text_viewer_window.h"
#include "shell/app_context.h"
#include "shell/run_control.h"
#include "shell/step_sequence.h"

#include <QObject>

namespace debug {
namespace {

// Owns the windows and answers the step's calls for them.
class DebugTools final : public QObject, public shell::StepCalls {
public:
    DebugTools(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
               QWidget* main)
        : QObject(main), m_ctx(ctx), m_run(run),
          m_ieee(new Ieee754Window(ctx, windows, main)),
          m_viewer(new TextViewerWindow(ctx, windows, main))
    {
        // Both pointers are cast to ToolWindow so the braced list has one element type.
        for (ToolWindow* w : {static_cast<ToolWindow*>(m_ieee), static_cast<ToolWindow*>(m_viewer)})
            w->open_state_changed = [this] { m_run.routes_changed(); };
        ctx.services.show_text_file = [this](const QString& path) { m_viewer->show_file(path); };
        ctx.services.show_text = [this](const QString& caption, const QString& text) {
            m_viewer->show_text(caption, text);
        };
        ctx.services.steps.debug = this;
        // The Tools item is added only when the shell provides add_tool.
        if (ctx.services.add_tool)
            ctx.services.add_tool(QStringLiteral("menuieee754"), [this] { m_ieee->open_window(); });
        m_run.routes_changed();
    }
    // Clears the debug receiver only if it is still this object, and always clears both text
    // hooks.
    ~DebugTools() override
    {
        if (m_ctx.services.steps.debug == this) m_ctx.services.steps.debug = nullptr;
        m_ctx.services.show_text_file = nullptr;
        m_ctx.services.show_text = nullptr;
    }

private:
    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    Ieee754Window* m_ieee;
    TextViewerWindow* m_viewer;
};

}  // namespace

void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             QWidget* main)
{
    new DebugTools(ctx, run, windows, main);   // owned by the main window
}

}  // namespace debug
