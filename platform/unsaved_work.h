#pragma once

#include <QString>
#include <functional>

namespace platform {

class DialogService;

// The question every editor asks before unsaved work would be dropped (New, Open,
// closing, quitting): the Yes/No/Cancel box, where Yes saves, No drops the work and
// Cancel, or Escape, keeps it. True when the caller may go on: nothing unsaved, No,
// or Yes with a save that wrote the file. Cancel, a refused box and a save that was
// cancelled or failed keep the window and its work (false).
bool may_drop_unsaved(DialogService& dialogs, bool modified, const QString& question,
                      const std::function<bool()>& save);

}   // namespace platform
