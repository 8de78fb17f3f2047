#pragma once

#include <QString>
#include <QStringList>

// The files the open windows hold, and what a command that writes files asks of them.
// The editor windows hold files (FileHolder); a command reaches them through
// FileHolders, whose one implementation over the open windows is
// shell::WindowHolders (shell/windows/window_holders.h).
namespace shell {

// A window that holds a file by full path.
class FileHolder {
public:
    // The file; empty while the window holds none.
    virtual QString held_file() const = 0;
    // Another command (`command`, "The compilation") is about to write `outputs`, one
    // of them over this window's file, or, with `adds`, adding to it (io.txt). With
    // unsaved edits the window asks first whether to save them under another name.
    // False while they are to stay.
    virtual bool may_give_way(const QString& command, const QStringList& outputs, bool adds) = 0;
    // A command wrote over the window's file: it reads the new file, or, with edits
    // it kept, holds its text as differing from the file, so that closing asks.
    virtual void take_replaced_file() = 0;

protected:
    ~FileHolder() = default;
};

// The files the open windows hold, as the commands that write files see them. Whether
// an output changes a held file is decided by identity (platform::output_replaces),
// never by the text of the paths.
class FileHolders {
public:
    virtual ~FileHolders() = default;
    // The files the open windows hold, by full path.
    virtual QStringList held_files() const = 0;
    // Before `command` writes `paths`, each replacing what stands at its name (never
    // written through a link): each window whose file that changes (its own file, or
    // a link on its way, stands there) asks over its unsaved edits. A window holding
    // another hard link to an output is not asked: its file keeps its bytes. The paths
    // also in `appended` are added to, not replaced, and the question says so. False
    // when the user keeps the edits: the command then writes nothing.
    virtual bool may_replace_files(const QStringList& paths, const QString& command,
                                   const QStringList& appended = {}) = 0;
    // `path` was written: every window whose file that changed takes it, with or
    // without unsaved edits.
    virtual void file_replaced(const QString& path) = 0;
};

}   // namespace shell
