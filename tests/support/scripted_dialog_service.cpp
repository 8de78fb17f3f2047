/*
 * Answers the program's dialog calls from queues that a test fills in advance, and records every
 * box shown so the test can read back its messages and popups. Message, input and file boxes each
 * take the front of their own queue. An empty queue gives a default answer. Message and input
 * boxes refuse a call that comes while another is open. Message, input and file boxes run the
 * event loop for m_open before they answer, and so does a printer choice when there is no
 * on_choose_printer.
 */
#include "tests/support/scripted_dialog_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {

// A real box runs the event loop while it is open: timers fire, posted events and
// deferred deletions are served. The scripted one does the same before it answers,
// for as long as it is kept open, so whatever a box lets happen happens in the tests
// too.
void ScriptedDialogService::stay_open() const
{
    // Without an application object there is no event loop to run, so the box answers at once.
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(m_open, &loop, &QEventLoop::quit);
    loop.exec();
}

void ScriptedDialogService::script_messages(std::initializer_list<Answer> answers)
{
    m_messages.insert(m_messages.end(), answers.begin(), answers.end());
}

void ScriptedDialogService::script_escape()
{
    m_messages.push_back(std::nullopt);
}

void ScriptedDialogService::script_inputs(std::initializer_list<Input> answers)
{
    m_inputs.insert(m_inputs.end(), answers);
}

void ScriptedDialogService::script_files(std::initializer_list<FileChoice> answers)
{
    m_files.insert(m_files.end(), answers);
}

QStringList ScriptedDialogService::messages() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Kind::message) out << s.text;
    return out;
}

QStringList ScriptedDialogService::popups() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Kind::popup) out << s.text;
    return out;
}

Answer ScriptedDialogService::message_box(const QString& text, MsgStyle style)
{
    // A message asked for from an event served while another box stays open is not recorded and is
    // refused.
    if (m_busy) return Answer::refused;
    m_shown.push_back({Shown::Kind::message, text, style});
    m_busy = true;
    if (on_message) on_message(text);
    stay_open();
    m_busy = false;
    if (m_messages.empty()) return Answer::ok;
    const std::optional<Answer> answer = m_messages.front();
    m_messages.pop_front();
    // A scripted escape (nullopt) is answered by style: a question gives no, yes/no/cancel gives
    // cancel, and anything else gives ok.
    if (answer) return *answer;
    switch (style) {
    case MsgStyle::question: return Answer::no;
    case MsgStyle::yes_no_cancel: return Answer::cancel;
    default: return Answer::ok;
    }
}

Answer ScriptedDialogService::ask_keeping_by_default(const QString& text, MsgStyle style)
{
    const std::size_t at = m_shown.size();
    const Answer answer = message_box(text, style);
    // The index taken before the call finds this box's record; a refused nested call adds no
    // record, so nothing is marked then.
    if (m_shown.size() > at) m_shown[at].enter_keeps = true;
    return answer;
}

QString ScriptedDialogService::input_box(const QString& prompt, const QString& default_text)
{
    // A nested input returns an empty string without recording a box or changing m_cancelled.
    if (m_busy) return {};
    m_shown.push_back({Shown::Kind::input, prompt, MsgStyle::plain});
    m_busy = true;
    if (on_input) on_input(prompt);
    stay_open();
    m_busy = false;
    // With no scripted input left, the answer counts as cancelled and gives an empty text.
    Input answer{{}, true};
    if (!m_inputs.empty()) {
        answer = m_inputs.front();
        m_inputs.pop_front();
    }
    (void)default_text;
    m_cancelled = answer.cancelled;
    return answer.cancelled ? QString() : answer.text;
}

QString ScriptedDialogService::password_box(const QString& prompt)
{
    const std::size_t at = m_shown.size();
    const QString answer = input_box(prompt, QString());
    // A refused call adds no record, so the size check leaves other records unrelabelled.
    if (m_shown.size() > at) m_shown[at].kind = Shown::Kind::password;
    return answer;
}

void ScriptedDialogService::popup(QWidget*, const QString& text)
{
    m_shown.push_back({Shown::Kind::popup, text, MsgStyle::plain});
}

void ScriptedDialogService::popup_in_turn(QWidget*, const QString& text, NoticeGroup group,
                                          const NoticeSeen& seen)
{
    m_shown.push_back({Shown::Kind::popup, text, MsgStyle::plain, true, group});
    // Popups in turn report themselves seen at once, without running the event loop.
    if (seen) seen();
}

FileChoice ScriptedDialogService::open_file(const QString& title, const QString&, const QString&,
                                            int)
{
    m_shown.push_back({Shown::Kind::open_file, title, MsgStyle::plain});
    stay_open();
    if (m_files.empty()) return {};
    FileChoice c = m_files.front();
    m_files.pop_front();
    return c;
}

FileChoice ScriptedDialogService::save_file(const QString& title, const QString&, const QString&,
                                            int)
{
    m_shown.push_back({Shown::Kind::save_file, title, MsgStyle::plain});
    stay_open();
    if (m_files.empty()) return {};
    FileChoice c = m_files.front();
    m_files.pop_front();
    return c;
}

bool ScriptedDialogService::choose_printer(QPrinter& printer)
{
    m_shown.push_back({Shown::Kind::print, QStringLiteral("Print"), MsgStyle::plain});
    // When a test's on_choose_printer is set, it decides the result and the box does not stay
    // open.
    if (on_choose_printer) return on_choose_printer(printer);
    stay_open();
    return false;
}

}   // namespace platform
