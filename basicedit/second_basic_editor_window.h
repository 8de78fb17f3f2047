#pragma once

#include "basicedit/basic_source_window.h"

namespace basic {
struct KeywordTable;
}   // namespace basic

namespace basicedit {

// The second BASIC editor: another source beside the compiler window's, with the
// same colouring, File and Edit commands and a Definition search; it also shows an
// included file in which a compilation failed. Its file dialogs start in its own
// folder ("Last Path 2"); no marks travel in its files.
class SecondBasicEditorWindow : public BasicSourceWindow {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::basic_editor_2;

    // `keywords` is the compiler window's table, filled before this window opens.
    SecondBasicEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                            editor::EditorShell& shell, const basic::KeywordTable& keywords,
                            QWidget* parent = nullptr);

    // The compiler's hand-over: shows `path` (the window loaded when closed) with
    // `error_line` marked when it is not 0. Unsaved edits here are asked about first;
    // Cancel keeps them and shows nothing.
    void show_include_file(const QString& path, int error_line);
    // The label, Symbol, Const and Dim of the word at the caret, searched in turn.
    void definition();
    QString window_name() const override { return QStringLiteral("Second BASIC Editor"); }

protected:
    void on_load() override;
    void resizeEvent(QResizeEvent* e) override;

    QString dialog_folder() const override { return m_folder; }
    void remember_folder(const QString& folder) override;
    void clear_marks() override;

private:
    const basic::KeywordTable& m_keywords;
    QString m_folder;
};

}   // namespace basicedit
