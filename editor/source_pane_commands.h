#pragma once

#include "editor/file_stamp.h"
#include "platform/file_read.h"
#include "shell/result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class QMenu;
class QObject;
namespace platform {
class DialogService;
class SourceEditor;
}   // namespace platform
namespace shell {
class NamedActions;
}   // namespace shell

// The edit commands every source editor window gives its pane, with the same
// prompts and messages.
namespace editor {

// Undo, Redo, Copy, Cut and Paste on `menu`, acting on `pane`.
void add_pane_commands(shell::NamedActions& named, QMenu* menu, platform::SourceEditor* pane);
// Find: asks with the word at the caret for its default; a non-empty answer is
// searched for and kept in `last_find_text`. A text the pane cannot hold (outside
// Latin-1) is refused with the error box `refusal`.
void find_command(platform::DialogService& dialogs, platform::SourceEditor& pane,
                  QString& last_find_text, const QString& refusal);
// Replace All: the text to find, then its replacement (an empty answer to either ends
// the command), then the count in a message; refusals as for Find.
void replace_all_command(platform::DialogService& dialogs, platform::SourceEditor& pane,
                         const QString& refusal);
// Comment/Uncomment of the whole lines of the selection with `marker`, one undo step.
void comment_command(platform::SourceEditor& pane, char marker);

// A source file as a pane loads it, every line end made CR LF in memory (the file is
// never written), with the stamp of the bytes read, its time from the same open file.
struct SourceFileRead {
    QByteArray text;
    FileStamp stamp;
    platform::FileId file;   // the file read, by identity
};
// The source from what was read of `path` already (`r`), or the message that refuses it:
// it could not be read (missing, not a regular file, unreadable), holds more than
// `platform::source_read_limit` bytes (refused unread) or a text (with `marks`, the marks
// line taken off) over the bound of a source.
shell::Result<SourceFileRead> source_file_from(platform::FileRead r, const QString& path,
                                               bool marks);

}   // namespace editor
