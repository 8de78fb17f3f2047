#include "shell/app_context.h"

#include "platform/dialog_service.h"

namespace shell {

void AppContext::notice(const QString& text, int style) const
{
    if (options.opt_confirmations) dialogs.message_box(text, style);
    else dialogs.popup(main_window, text);
}

}  // namespace shell
