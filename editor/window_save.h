#pragma once

#include "editor/window_file.h"
#include "platform/path_walk.h"
#include "platform/safe_file.h"

#include <QString>
#include <optional>

// What a save of an editor window's text asks before it writes, decided without the
// window from what the window knows of its file (WindowFile) and what stands on the way
// to it now: the window asks the question and writes.
//
//   const SaveFirst first = before_saving(m_file, path);
//   if (!first.question.isEmpty() && ask(first.question) != Answer::yes) return;
//   write_file_safely(path, bytes, &why, &written, *first.way, first.agreed);
namespace editor {

struct SaveFirst {
    // The one question asked first (Yes writes); empty: nothing to ask.
    QString question;
    // The way the write of the window's own file takes (platform::write_file_safely): the
    // way the window had, or the one the question names. None for another file (Save As).
    std::optional<platform::FileIdentity> way;
    platform::WayAgreed agreed = platform::WayAgreed::no;
};

// Before the window's text is written to `path`. Its own file is written only by the way
// the window last had to it (platform::way_now): a way another user could have changed
// is refused by the write itself, with the reason, nothing asked; a way only the user or
// root could have changed is asked about, saying what changed (a link leading elsewhere
// or made again, a link gone from a place, another folder at a place) and where the name
// leads now. On the way the window had, a file changed since the window last read or
// wrote it, or one it could not read, is asked about before it is written over; a link at
// the name to a missing file is named as such; nothing at the name asks nothing.
SaveFirst before_saving(const WindowFile& file, const QString& path);

}   // namespace editor
