#pragma once

#include "editor/file_stamp.h"
#include "platform/file_identity.h"
#include "platform/source_marks.h"
#include "shell/files/held_files.h"
#include "shell/files/source_file.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an editor window's text is against its file, without the window: the file by its
// path, where it stood (identity) and what it held (stamp, marks) when the window last
// read or wrote it, whether the text is still the file's, and what the window agreed to
// at each command's question over its edits. The window asks the questions and shows the
// text; this decides what they rest on:
//
//   WindowFile f;
//   f.read(path, stamp, identity, marks);              // Open, Reload, a hand-over
//   f.gave_way(token, text, marks);                     // No at a command's question
//   f.answer(token, text_now, marks_now);               // when that command's output comes
//   f.command_ended(token);                             // only that command's answer goes
//   if (f.asks_before_writing(file_stamp(...))) ask();  // Save
namespace editor {

// The identity a window records of a file it read or wrote: the entry where a walk
// reached it (`entry`, with the folders and links on the way), and the file itself as the
// read or the write had it open (`file`, and `mode` where the write made it anew).
// Nothing of it is held open: a closed window, or one whose file was removed, keeps no
// volume busy and no removed file's space.
std::optional<platform::FileIdentity> read_identity(std::optional<platform::FileIdentity> entry,
                                                    platform::FileId file,
                                                    std::optional<mode_t> mode = std::nullopt);

class WindowFile {
public:
    // How the window's edits stand with a command that asked it over them: it was not
    // asked; they gave way and are as they were then; or they changed since.
    enum class Answer { not_asked, unchanged, changed };

    const shell::SourceFile& file() const { return m_file; }
    const QString& path() const { return m_file.path; }
    // The window is named `path` (empty: untitled); what it knows of the file stays.
    void rename_to(const QString& path) { m_file.path = path; }

    // The window read `path` whole: the text is the file's, as `stamp` and `marks`
    // say, where `identity` says the file stood.
    void read(const QString& path, const FileStamp& stamp,
              std::optional<platform::FileIdentity> identity, const platform::SourceMarks& marks);
    // The window wrote its text (and `marks`, those the file now holds) to its file.
    void wrote(const FileStamp& stamp, std::optional<platform::FileIdentity> identity,
               const platform::SourceMarks& marks);
    // An untitled text: no file, nothing known of one.
    void clear();
    // A read of the window's own file failed (it is unreadable, no regular file, gone
    // or past the bound): the text stays and is no longer the file's, so the next save
    // asks. True the first time since the window last read or wrote the file.
    bool read_failed();
    // A command's output at the file's name could not be taken: the file the window
    // read is gone from its name; the window keeps only where it stood (the folder by
    // identity, and the name), nothing a file given its number could match.
    void replaced_unread();
    // Another command wrote over the file while the window kept its edits: the text
    // differs from the file until the window reads or writes it again.
    void changed_elsewhere() { m_differing = true; }

    bool unread() const { return m_unread; }
    bool differing() const { return m_differing; }
    const std::optional<FileStamp>& stamp() const { return m_stamp; }
    const std::optional<platform::FileIdentity>& identity() const { return m_identity; }
    // The marks the file holds, as last read or written.
    const platform::SourceMarks& marks() const { return m_marks; }

    // Whether a write of the window's text over its file asks first, given the file as
    // it stands now (`now`, none when it cannot be looked at; `gone` when nothing stands
    // at its name): a file changed since, or one the window could not read, is another
    // program's; a file gone since loses nothing when it is written again, whether or
    // not a read found it gone.
    bool asks_before_writing(const std::optional<FileStamp>& now, bool gone) const;

    // Whether what stands at `name` in the folder `at` (a command reached it and wrote
    // `written` there) is the file as the window last read or wrote it, unchanged: its own
    // save during a command, say. Not the command's file (held, so its number decides);
    // not one a number kept from before says is another; and holding, at its size and
    // time, the bytes the window last read or wrote. The window's text is then that
    // file's, and a hand-over of the name has nothing to give it. The one place a
    // window's file is compared with what stands at a name.
    bool own_file_at(const platform::ReachedFolder& at, const std::string& name,
                     const platform::HeldFile& written) const;

    // The window's edits (`text`, `marks`) gave way at the question of the command
    // `token`: they may go when that command's output arrives.
    void gave_way(shell::AnswerToken token, const QByteArray& text,
                  const platform::SourceMarks& marks);
    // How the edits (`text`, `marks` now) stand with the command `token`.
    Answer answer(shell::AnswerToken token, const QByteArray& text,
                  const platform::SourceMarks& marks) const;
    // The command `token` has ended, or its output arrived: what the window agreed to
    // with it holds no longer. Other commands' answers stay.
    void command_ended(shell::AnswerToken token);

private:
    struct GaveWay {
        shell::AnswerToken token;
        QByteArray text;
        platform::SourceMarks marks;
    };

    shell::SourceFile m_file;
    std::optional<FileStamp> m_stamp;
    std::optional<platform::FileIdentity> m_identity;
    platform::SourceMarks m_marks;
    bool m_unread = false;
    bool m_differing = false;
    std::vector<GaveWay> m_gave_way;   // a few at most: one a command under way
};

}   // namespace editor
