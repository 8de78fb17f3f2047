#include "editor/window_save.h"

#include "editor/file_stamp.h"
#include "shell/files/file_access.h"
#include "shell/files/file_questions.h"

#include <QDir>

#include <sys/stat.h>

namespace editor {
namespace {

QString shown(const std::filesystem::path& p)
{
    return QDir::toNativeSeparators(shell::qt_path(p.string()));
}

// The question before the window's own file is written where its name now leads, not the
// way the window last had: what changed, and where the name leads.
QString elsewhere_question(const QString& path, const platform::WayNow& now)
{
    const QString named = QDir::toNativeSeparators(path);
    const QString leads = shown(now.leads), place = shown(now.place);
    const QString save = now.exists ? QStringLiteral("Save over the file there?")
                                    : QStringLiteral("Save a new file there?");
    switch (now.change) {
    case platform::WayChange::made_again:
        return named + QStringLiteral(" leads to ") + leads + QStringLiteral(" through ") + place
               + QStringLiteral(", a link made again since this window last read or wrote it. ")
               + save;
    case platform::WayChange::no_link:
        if (now.place == now.leads)
            return named
                   + QStringLiteral(
                       " is a file now, not the link this window last read or wrote "
                       "it through. Save over it?");
        return place + QStringLiteral(" is no longer the link this window last read or wrote ")
               + named + QStringLiteral(" through: it now leads to ") + leads + QStringLiteral(". ")
               + save;
    case platform::WayChange::folder:
        return named + QStringLiteral(" now leads to ") + leads
               + QStringLiteral(
                   ", in another folder than when this window last read or wrote "
                   "it: ")
               + place
               + QStringLiteral(
                   " is another folder now (a file system mounted or unmounted "
                   "there, or another folder put in its place). ")
               + save;
    case platform::WayChange::leads_elsewhere: break;
    }
    return named + QStringLiteral(" now leads to ") + leads
           + QStringLiteral(", not the way it led when this window last read or wrote it. ") + save;
}

// The question before the window's own file, on the way it had, is written over where it
// was changed since, could not be read, or a link at its name leads to no file now; empty
// where nothing is asked.
QString changed_question(const WindowFile& file, const QString& path)
{
    bool gone = false;
    const std::optional<FileStamp> now =
        file.stamp() ? file_stamp(path, *file.stamp(), &gone) : std::nullopt;
    if (!file.asks_before_writing(now, gone)) return {};
    const std::string name = shell::byte_path(path);
    const std::optional<platform::WalkEnd> at = platform::walk_path(name, platform::LastPart::keep);
    if (at && at->exists && S_ISLNK(at->entry.st_mode) && !now) {
        const std::optional<std::filesystem::path> target = platform::link_target(name);
        if (target && platform::nothing_at(*target))
            return QDir::toNativeSeparators(path) + QStringLiteral(" is a link to ")
                   + shown(*target)
                   + QStringLiteral(", where no file is now. Save a new file there?");
    }
    return shell::overwritten_file(path)
           + QStringLiteral(
               " has been changed outside this window since it was opened. Save "
               "over it?");
}

}   // namespace

SaveFirst before_saving(const WindowFile& file, const QString& path)
{
    SaveFirst first;
    if (path != file.path()) return first;
    // Its own file only by the way that led to it: a folder or link on it that is not the
    // one the window passed leads elsewhere, where another user may have chosen.
    first.way = file.identity();
    if (first.way) {
        platform::WayNow now = platform::way_now(shell::byte_path(path), *first.way);
        switch (now.end) {
        case platform::WayNow::End::refused:
            // The write refuses with the reason; nothing is asked first.
            return first;
        case platform::WayNow::End::changed:
            // A way the user agreed to leads to another file: that file is not compared
            // with the window's.
            first.question = elsewhere_question(path, now);
            if (now.now) first.way = std::move(now.now);
            first.agreed = platform::WayAgreed::yes;
            return first;
        case platform::WayNow::End::kept: break;
        }
    }
    first.question = changed_question(file, path);
    return first;
}

}   // namespace editor
