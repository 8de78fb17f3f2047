#include "shell/boxes/box_service.h"

#include "platform/print_text_dialog.h"

#include "shell/boxes/input_box_dialog.h"
#include "shell/boxes/message_box_dialog.h"
#include "shell/windows/window_frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

namespace shell {

namespace {
// The dialog's filter list gives the one-based index of the chosen filter.
int filter_index_of(const QString& filters, const QString& chosen, int fallback)
{
    const QStringList list = filters.split(QStringLiteral(";;"));
    const int i = static_cast<int>(list.indexOf(chosen));
    return i < 0 ? fallback : i + 1;
}
}   // namespace

WidgetDialogService::WidgetDialogService(NumberSettings settings)
    : m_popup(std::make_unique<PopupWindow>(std::move(settings), *this))
{
}

WidgetDialogService::~WidgetDialogService() = default;

QWidget* WidgetDialogService::dialog_owner() const
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Just after a box closed no window may be active yet: the dialog goes to the
    // window the box was asked from, which would otherwise fall behind the main one.
    if (m_asker && m_asker->isVisible()) return m_asker;
    return m_main;
}

void WidgetDialogService::answered()
{
    if (m_asker && m_asker->isVisible()) m_asker->activateWindow();
}

void WidgetDialogService::note_asker()
{
    // A box that follows another at once finds no window active yet: it was asked from
    // the window the first one was.
    if (QWidget* active = QApplication::activeWindow()) m_asker = active;
}

platform::Answer WidgetDialogService::message_box(const QString& text, platform::MsgStyle style)
{
    return show_box(text, style, false);
}

platform::Answer WidgetDialogService::ask_keeping_by_default(const QString& text,
                                                             platform::MsgStyle style)
{
    return show_box(text, style, true);
}

platform::Answer WidgetDialogService::show_box(const QString& text, platform::MsgStyle style,
                                               bool enter_keeps)
{
    if (m_busy) return platform::Answer::refused;
    m_busy = true;
    note_asker();
    MessageBoxDialog box(text, style, nullptr, m_look);
    if (enter_keeps) box.enter_keeps();
    centre_window(&box);
    box.exec();
    m_busy = false;
    answered();
    return box.answer() == platform::Answer::refused ? platform::Answer::ok : box.answer();
}

QString WidgetDialogService::input_box(const QString& prompt, const QString& default_text)
{
    return ask(prompt, default_text, false);
}

QString WidgetDialogService::password_box(const QString& prompt)
{
    return ask(prompt, QString(), true);
}

QString WidgetDialogService::ask(const QString& prompt, const QString& default_text, bool secret)
{
    if (m_busy) {
        popup(m_main, QStringLiteral("Please inform Quillmarn about this situation..."));
        return {};
    }
    m_busy = true;
    note_asker();
    InputBoxDialog box(prompt, default_text, nullptr, m_look);
    if (secret) box.entry()->setEchoMode(QLineEdit::Password);
    centre_window(&box);
    box.exec();
    m_busy = false;
    answered();
    m_cancelled = box.cancelled();
    return box.entered();
}

void WidgetDialogService::popup(QWidget* owner, const QString& text)
{
    m_popup->showmessage(owner, text);
}

void WidgetDialogService::popup_in_turn(QWidget* owner, const QString& text,
                                        platform::NoticeGroup group,
                                        const platform::NoticeSeen& seen)
{
    m_popup->showmessage_in_turn(owner, text, group, seen);
}

platform::FileChoice WidgetDialogService::open_file(const QString& title, const QString& folder,
                                                    const QString& filter, int filter_index)
{
    const QStringList list = filter.split(QStringLiteral(";;"));
    QString selected = list.value(filter_index - 1, list.value(0));
    const QString path =
        QFileDialog::getOpenFileName(dialog_owner(), title, folder, filter, &selected);
    return {path, filter_index_of(filter, selected, filter_index)};
}

platform::FileChoice WidgetDialogService::save_file(const QString& title, const QString& folder,
                                                    const QString& filter, int filter_index)
{
    const QStringList list = filter.split(QStringLiteral(";;"));
    QString selected = list.value(filter_index - 1, list.value(0));
    // The caller asks its own overwrite question.
    const QString path = QFileDialog::getSaveFileName(dialog_owner(), title, folder, filter,
                                                      &selected, QFileDialog::DontConfirmOverwrite);
    return {path, filter_index_of(filter, selected, filter_index)};
}

bool WidgetDialogService::choose_printer(QPrinter& printer)
{
    // The boxes that follow (the overwrite question, a refusal) belong to the window that
    // printed, not to whichever window the dialog's close leaves active.
    note_asker();
    QWidget* owner = dialog_owner();
    const bool chosen = platform::choose_printer(printer, owner);
    if (owner && owner->isVisible()) m_asker = owner;
    answered();
    return chosen;
}

}   // namespace shell
