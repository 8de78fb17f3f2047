/*
 * Asks the Yes/No/Cancel question only when there is modified work, and maps the answer to whether
 * the caller may go on.
 */
#include "platform/unsaved_work.h"

#include "platform/dialog_service.h"

namespace platform {

bool may_drop_unsaved(DialogService& dialogs, bool modified, const QString& question,
                      const std::function<bool()>& save)
{
    if (!modified) return true;
    switch (dialogs.message_box(question, MsgStyle::yes_no_cancel)) {
    case Answer::no: return true;
    case Answer::yes: return save();
    default: return false;
    }
}

}   // namespace platform
