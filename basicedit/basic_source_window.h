#pragma once

#include "basic/keyword_table.h"
#include "editor/source_file_window.h"

#include <functional>

namespace basicedit {

// What both BASIC editor windows share beyond the source-file window: the pane set
// up for BASIC, a new line's start and the Edit menu's pop-up. The folder a file
// dialog starts in is only a starting point: another window moving it never moves
// this window's file.
class BasicSourceWindow : public editor::SourceFileWindow {
    Q_OBJECT
public:
    BasicSourceWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::Form form,
                      editor::EditorShell& shell, QWidget* parent);

    platform::SourceEditor* editor() const { return m_source; }

protected:
    // The pane's settings and the BASIC colouring; `keywords` hands the pane its words.
    void set_up_editor(const std::function<void(const basic::KeywordSink&)>& keywords);
    // New, Open, Save, Save As and Print.
    void build_file_menu();
    // The edit commands with Format Text before Comment/Uncomment.
    void build_edit_commands(QMenu* edit);
    void connect_editor();
};

}   // namespace basicedit
