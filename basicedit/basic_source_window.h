#pragma once

#include "basic/keyword_table.h"
#include "platform/message_style.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QMenu;
class QWheelEvent;

namespace platform {
class SourceEditor;
}   // namespace platform

namespace basicedit {

// What both BASIC editor windows share: the source pane set up for BASIC, the file
// commands (New, Open, Save, Save As, Print) and the edit commands. A window's file is
// its full path; the caption shows the name. The folder a file dialog starts in is
// only a starting point: another window moving it never moves this window's file.
class BasicSourceWindow : public shell::ToolWindowOf<QMainWindow> {
    Q_OBJECT
public:
    BasicSourceWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::Form form,
                      QWidget* parent);

    // Unsaved edits are offered for saving first (Yes, No, Cancel); Cancel, or a
    // cancelled or failed save, keeps the window and the edits.
    bool query_close() override { return may_discard_edits(); }
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // File commands. Save and Save As return true when the source was written.
    void new_source();
    void open_source();
    bool save_source();
    bool save_source_as();
    void print_source();

    // Edit commands.
    void find();
    void find_next();
    void replace_all();
    void comment_uncomment();

    // The file's full path; empty while the text has none.
    QString file_path() const { return m_path; }
    QString file_name() const;
    bool untitled() const { return m_path.isEmpty(); }

    platform::SourceEditor* editor() const { return m_editor; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    QMenu* menu(const QString& name) const { return m_named.menu(name); }

    // Stands in for the printer dialog and the printer (tests); empty: the printer.
    std::function<void(const QString& title, const QString& text)> print_text;

protected:
    // The pane's settings and the BASIC colouring; `keywords` hands the pane its words.
    void set_up_editor(const std::function<void(const basic::KeywordSink&)>& keywords);
    // The question before unsaved edits are dropped: true to go on, false to keep them.
    bool may_discard_edits();
    // Reads `path` (bare line feeds made CR LF first) and names the window after it;
    // false, with the previous text and name kept, when it cannot be read.
    bool load_path(const QString& path);
    void set_file(const QString& path);
    void notice(const QString& text, platform::MsgStyle style);
    void build_file_menu();
    void build_edit_commands(QMenu* edit);
    void connect_editor();
    bool eventFilter(QObject* o, QEvent* e) override;
    // A wheel turn over the window goes to mouse_wheel, which scrolls by the editor's
    // own step; true when it was taken.
    bool wheel_turned(QWheelEvent* e);

    // What the two windows do differently.
    virtual QString dialog_folder() const = 0;
    virtual void remember_folder(const QString& folder) = 0;
    // Marks travel in the file (the marker line) when true.
    virtual bool marks_in_file() const { return false; }
    // Before a file command: the compiler window hides its warnings and help panel.
    virtual void before_file_command() {}
    // A file was opened, saved or the text emptied; empty path for a new text.
    virtual void file_changed() {}
    // Open and New clear the window's own marks before the text goes.
    virtual void clear_marks() {}

    shell::NamedActions m_named{menuBar()};
    platform::SourceEditor* m_editor = nullptr;
    QString m_path;
    QString m_last_find_text;

private:
    bool write_source(const QString& path);
};

}   // namespace basicedit
