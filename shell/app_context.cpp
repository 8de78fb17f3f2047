/*
 * Sends a message to the modal message box or to a pop-up notice, chosen by the confirmations
 * option and the message's kind.
 */
#include "shell/app_context.h"

#include "platform/dialog_service.h"

namespace shell {

void AppContext::notice(const QString& text, platform::MsgStyle style, QWidget* owner,
                        std::optional<platform::NoticeGroup> load) const
{
    // Show Confirmations wins over the load group: with it on, a load's notices become message
    // boxes too.
    if (options.opt_confirmations) dialogs.message_box(text, style);
    else if (load) dialogs.popup_in_turn(owner ? owner : main_window, text, *load);
    else dialogs.popup(owner ? owner : main_window, text);
}

void AppContext::show_message(const std::string& message, platform::MsgStyle style, MsgKind kind,
                              QWidget* owner, std::optional<platform::NoticeGroup> load) const
{
    if (message.empty()) return;
    const QString text = QString::fromStdString(message);
    // Only notices can become pop-ups; every other kind goes to the message box.
    if (kind == MsgKind::notice) notice(text, style, owner, load);
    else dialogs.message_box(text, style);
}

}   // namespace shell
