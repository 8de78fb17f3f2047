#pragma once

#include <QString>

class QWidget;

namespace platform {

// Styles and answers of the program's own message box.
namespace msg {
constexpr int plain = 0, question = 4, error = 16, information = 64;
constexpr int refused = 0, ok = 1, yes = 6, no = 7;
}  // namespace msg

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

    // The message box: 1 OK, 6 Yes, 7 No, or 0 when another box is already open.
    virtual int message_box(const QString& text, int style) = 0;
    // The input box: the entered text, or the empty text on Cancel or when refused.
    virtual QString input_box(const QString& prompt, const QString& default_text) = 0;
    // True when the last input box was left with Cancel.
    virtual bool input_cancelled() const = 0;
    // True while one of the two boxes is open.
    virtual bool busy() const = 0;
    // The timed pop-up notice beside its owner; returns at once.
    virtual void popup(QWidget* owner, const QString& text) = 0;
    virtual FileChoice open_file(const QString& title, const QString& folder,
                                 const QString& filter, int filter_index) = 0;
    virtual FileChoice save_file(const QString& title, const QString& folder,
                                 const QString& filter, int filter_index) = 0;
};

}  // namespace platform
