#pragma once

#include "platform/message_style.h"
#include "platform/notice_group.h"

#include <QString>

class QPrinter;
class QWidget;

namespace platform {

// A file chosen in an open or save dialog; an empty path means the dialog was cancelled.
struct FileChoice {
    QString path;
    int filter_index = 1;   // one-based, as the filter list reads
};

// Every modal question of the program goes through this service, so a test can
// replace the windows by scripted answers.
class DialogService {
public:
    virtual ~DialogService() = default;

    // The message box and the button the user chose.
    virtual Answer message_box(const QString& text, MsgStyle style) = 0;
    // The same box for a question whose Yes writes over what is no longer the asker's
    // own (a file changed elsewhere): Enter answers as Escape does, so only a Yes chosen
    // writes.
    virtual Answer ask_keeping_by_default(const QString& text, MsgStyle style)
    {
        return message_box(text, style);
    }
    // The input box: the entered text, or the empty text on Cancel or when refused.
    virtual QString input_box(const QString& prompt, const QString& default_text) = 0;
    // The same box for a secret: what is typed shows as bullets; no default text.
    virtual QString password_box(const QString& prompt) = 0;
    // True when the last input box was left with Cancel.
    virtual bool input_cancelled() const = 0;
    // True while one of the two boxes is open.
    virtual bool busy() const = 0;
    // The timed pop-up notice beside its owner; returns at once.
    virtual void popup(QWidget* owner, const QString& text) = 0;
    // The same notice for a message that must be read whole: one that comes while
    // another such is showing waits its turn, and each shows for the pop-up's whole time,
    // unless a later load replaces it (NoticeGroup). `seen` runs when it shows.
    virtual void popup_in_turn(QWidget* owner, const QString& text, NoticeGroup /*group*/,
                               const NoticeSeen& seen = {})
    {
        popup(owner, text);
        if (seen) seen();
    }
    // True while a notice of the load `group` is showing or waiting its turn.
    virtual bool notices_pending(NoticeGroup /*group*/) const { return false; }
    virtual FileChoice open_file(const QString& title, const QString& folder, const QString& filter,
                                 int filter_index) = 0;
    virtual FileChoice save_file(const QString& title, const QString& folder, const QString& filter,
                                 int filter_index) = 0;
    // The print dialog: the printer, or the name of a PDF file, chosen into `printer`. The
    // dialog never opens the file it names: the caller's save looks at it. False when it
    // was cancelled.
    virtual bool choose_printer(QPrinter& printer) = 0;
};

}   // namespace platform
