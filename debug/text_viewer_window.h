#pragma once

#include "debug/log_records.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

class QAction;
class QPlainTextEdit;
class QProgressBar;

namespace debug {

// One text shown read-only, with Print and Copy. A file, read within the bound of a
// log, is shown in pieces from a timer, so a long log does not freeze the program; of
// a longer one the first part is shown, in whole lines, and a last line says where the
// rest is.
class TextViewerWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::text_viewer;

    TextViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent);

    void show_text(const QString& caption, const QString& text);
    // The file's bytes (Latin-1), captioned with its path.
    void show_file(const QString& path);
    bool loading() const { return m_at < m_pending.size() || !m_closing.isEmpty(); }

    void copy_text();
    void print_text();
    QPlainTextEdit* text_box() const { return m_text; }
    QProgressBar* progress() const { return m_progress; }
    QAction* action(const QString& name) const { return m_named.action(name); }

    // The most of a file shown (a log's bound); tests make it smaller.
    std::int64_t shown_limit = log_file_bound.limit;

    // Prints a title and a text (the print dialog, then the printer); tests replace it.
    std::function<void(const QString& title, const QString& text)> print;

    void settheme() override;

protected:
    void on_load() override;
    void on_unload() override;

private:
    void read_piece();
    void stop_reading();

    QPlainTextEdit* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    shell::NamedActions m_named{nullptr};
    std::string m_pending;   // the file being shown, and how much of it is shown
    std::size_t m_at = 0;
    QString m_closing;   // the line after a file's first part
    QTimer m_reader;
};

}   // namespace debug
