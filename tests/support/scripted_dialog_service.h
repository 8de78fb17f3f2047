#pragma once

#include "platform/dialog_service.h"

#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// A DialogService for tests: answers come from a script, every request is recorded.
// An unscripted message box answers OK, an unscripted input box Cancel, an
// unscripted file dialog is cancelled. Every box and file dialog runs the event loop
// before it answers, as a real one does while it is open (the pop-ups, which return at
// once, do not): those events due already, or, kept open (keep_boxes_open), everything
// that comes due while it is open, timers included.
class ScriptedDialogService : public DialogService {
public:
    struct Shown {
        enum class Kind { message, input, password, popup, open_file, save_file, print } kind;
        QString text;   // message, prompt, pop-up text or dialog title
        MsgStyle style = MsgStyle::plain;
        bool in_turn = false;       // a pop-up that waits for the one showing
        NoticeGroup group{};        // and the load it belongs to
        bool enter_keeps = false;   // a box whose Enter answers as Escape does
    };
    struct Input {
        QString text;
        bool cancelled = false;
    };

    void script_messages(std::initializer_list<Answer> answers);
    // The next message box is left with Escape: the answer the program's box gives
    // for its style (No for Yes/No, Cancel for Yes/No/Cancel, OK for the rest).
    void script_escape();
    void script_inputs(std::initializer_list<Input> answers);
    void script_files(std::initializer_list<FileChoice> answers);
    // Every scripted answer was taken; clear_script drops those left.
    bool script_used_up() const
    {
        return m_messages.empty() && m_inputs.empty() && m_files.empty();
    }
    void clear_script()
    {
        m_messages.clear();
        m_inputs.clear();
        m_files.clear();
    }
    // Every box and file dialog from now on stays open `open` before it answers, as a
    // user takes a while to read one; zero: it answers once what is due has run.
    void keep_boxes_open(std::chrono::milliseconds open) { m_open = open; }
    // Runs when a message box opens, before its answer is given (to act "during" a box).
    std::function<void(const QString&)> on_message;
    // The same for an input box, before its answer is taken from the script.
    std::function<void(const QString&)> on_input;
    // Answers the print dialog (platform::choose_printer shows the real one); none: the
    // dialog is cancelled.
    std::function<bool(QPrinter&)> on_choose_printer;

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList messages() const;   // texts of the message boxes, in order
    QStringList popups() const;     // texts of the pop-ups, in order
    void clear_shown() { m_shown.clear(); }

    Answer message_box(const QString& text, MsgStyle style) override;
    Answer ask_keeping_by_default(const QString& text, MsgStyle style) override;
    QString input_box(const QString& prompt, const QString& default_text) override;
    QString password_box(const QString& prompt) override;
    bool input_cancelled() const override { return m_cancelled; }
    bool busy() const override { return m_busy; }
    void popup(QWidget* owner, const QString& text) override;
    // Shown at once: `seen` runs before it returns.
    void popup_in_turn(QWidget* owner, const QString& text, NoticeGroup group,
                       const NoticeSeen& seen = {}) override;
    FileChoice open_file(const QString& title, const QString& folder, const QString& filter,
                         int filter_index) override;
    FileChoice save_file(const QString& title, const QString& folder, const QString& filter,
                         int filter_index) override;
    bool choose_printer(QPrinter& printer) override;

private:
    void stay_open() const;

    std::deque<std::optional<Answer>> m_messages;   // none: Escape
    std::deque<Input> m_inputs;
    std::deque<FileChoice> m_files;
    std::vector<Shown> m_shown;
    bool m_cancelled = false;
    bool m_busy = false;
    std::chrono::milliseconds m_open{0};
};

}   // namespace platform
