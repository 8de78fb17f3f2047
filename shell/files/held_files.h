#pragma once

#include "platform/file_identity.h"
#include "platform/path_walk.h"
#include "shell/files/file_questions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The files the open windows hold, and what a command that writes files asks of them.
// The editor windows hold files (FileHolder); a command reaches them through
// FileHolders, whose one implementation over the open windows is
// shell::WindowHolders (shell/windows/window_holders.h).
namespace shell {

// One command's own mark on what the windows agreed to at its questions: a window keeps
// its answer under it, and only that command's end lets it go, whatever other commands
// run and end meanwhile (an autosave tick, a command started from a box's event loop).
// 0 is no command.
using AnswerToken = std::uint64_t;

// A file a command wrote: the name it gave it, and the file it wrote there, held open
// until the command's hand-over ends, so no new file takes its number meanwhile. A
// window taking it takes that file and nothing else that stands at the name.
struct Written {
    QString path;
    platform::HeldFile file;
};
using WrittenFiles = std::vector<Written>;

// A write a command will make: the name it writes, and what it does there (never
// WriteDoes::refused: a write its writer refuses asks no window).
struct PlannedWrite {
    QString path;
    WriteDoes does;
};
using PlannedWrites = std::vector<PlannedWrite>;
// The names of `writes`.
QStringList paths_of(const PlannedWrites& writes);

// A window that holds a file by full path.
class FileHolder {
public:
    // The file; empty while the window holds none.
    virtual QString held_file() const = 0;
    // Whether writing `output` (a walk's end, LastPart::keep, looked at now) changes the
    // file it holds: its path walked now reaches that entry, or a link on its way stands
    // there (platform::output_replaces).
    virtual bool holds(const platform::WalkEnd& output) const = 0;
    // Another command (`command`, "The compilation") is about to write `outputs`, one
    // of them at this window's file, doing there what `does` says (a refused write asks
    // no window). With unsaved edits the window asks first whether to save them under
    // another name. False while they are to stay. What it agreed to is kept under `token`.
    virtual bool may_give_way(const QString& command, const QStringList& outputs, WriteDoes does,
                              AnswerToken token) = 0;
    // The command `token` wrote over the window's file, `name` in the folder it reached
    // (`at`): it reads the new file there, or, with edits it kept, holds its text as
    // differing from the file, so that closing asks. Only the file written (`written`) is
    // read there (platform::read_written): anything else at the name is no longer the
    // command's output, which the window tells once, keeping its text; but the window's
    // own save since, standing there unchanged, is its own file, taken with no word.
    virtual void take_replaced_file(const platform::ReachedFolder& at, const std::string& name,
                                    const platform::HeldFile& written, AnswerToken token) = 0;
    // The command `token` has ended: what the window agreed to with it holds no longer.
    virtual void command_ended(AnswerToken) {}

protected:
    ~FileHolder() = default;
};

// The files the open windows hold, as the commands that write files see them. Whether
// an output changes a held file is decided by walking both names now
// (platform::output_replaces), never by the text of the paths, nor by a number kept from
// before alone.
class FileHolders {
public:
    virtual ~FileHolders() = default;
    // The files the open windows hold, by full path.
    virtual QStringList held_files() const = 0;
    // Before `command` makes `writes`, each doing at its name what the plan looked up
    // (WriteDoes: never written through a link): each window whose file that changes (its
    // own file, or a link on its way, stands there) asks over its unsaved edits, saying
    // what the command does there. A window holding another hard link to an output is not
    // asked: its file keeps its bytes. False when the user keeps the edits: the command
    // then writes nothing. The answers are the command's own, under `token`.
    virtual bool may_replace_files(AnswerToken token, const PlannedWrites& writes,
                                   const QString& command) = 0;
    // `written` was written by the command `token`, within the folder `at` it reached:
    // every window whose file that changed (its path walked now beside the output) takes
    // it there, with or without unsaved edits.
    virtual void file_replaced(const Written& written, const platform::ReachedFolder& at,
                               AnswerToken token) = 0;
    // The command `token` that asked the windows has ended: its answers go, and only
    // its own.
    virtual void command_ended(AnswerToken) {}
};

}   // namespace shell
