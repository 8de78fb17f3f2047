#include "shell/app_context.h"

#include "platform/dialog_service.h"

namespace shell {

void AppContext::notice(const QString& text, platform::MsgStyle style, QWidget* owner,
                        bool in_turn) const
{
    if (options.opt_confirmations) dialogs.message_box(text, style);
    else if (in_turn) dialogs.popup_in_turn(owner ? owner : main_window, text);
    else dialogs.popup(owner ? owner : main_window, text);
}

void AppContext::show_message(const std::string& message, platform::MsgStyle style, MsgKind kind,
                              QWidget* owner, bool in_turn) const
{
    if (message.empty()) return;
    const QString text = QString::fromStdString(message);
    if (kind == MsgKind::notice) notice(text, style, owner, in_turn);
    else dialogs.message_box(text, style);
}

}   // namespace shell
