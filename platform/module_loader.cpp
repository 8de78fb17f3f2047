#include "platform/module_loader.h"

#include "platform/elf_search_path.h"
#include "platform/file_read.h"
#include "platform/path_walk.h"
#include "platform/plain_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

std::optional<ModuleManifest> parse_module_manifest(const QByteArray& text)
{
    std::optional<QString> progid, library;
    const std::string_view all(text.constData(), static_cast<std::size_t>(text.size()));
    for (std::size_t at = 0; at < all.size();) {
        const std::string_view raw = text::next_line(all, at);
        const QByteArray line =
            QByteArray(raw.data(), static_cast<qsizetype>(raw.size())).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) return std::nullopt;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        std::optional<QString>* slot = key == "progid"    ? &progid
                                       : key == "library" ? &library
                                                          : nullptr;
        if (!slot) continue;   // keys of later versions
        if (slot->has_value() || value.isEmpty()) return std::nullopt;
        *slot = value;
    }
    if (!progid || !library) return std::nullopt;
    // A relative path would depend on the current folder; a library is never searched for.
    if (!QDir::isAbsolutePath(*library) || library->startsWith(QLatin1Char(':')))
        return std::nullopt;
    return ModuleManifest{*progid, QDir::cleanPath(*library)};
}

QStringList module_folders()
{
    QStringList folders;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!user.isEmpty()) folders << user + QStringLiteral("/z80corvantis/modules");
    folders << QStringLiteral("/usr/local/share/z80corvantis/modules")
            << QStringLiteral("/usr/share/z80corvantis/modules");
    return folders;
}

std::optional<ModuleManifest> find_module_manifest(const QString& progid,
                                                   const QStringList& folders)
{
    if (progid.isEmpty()) return std::nullopt;
    const std::string key = progid.toStdString();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QStringLiteral("*.module")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            // A link to a FIFO passes the listing's filter: the read refuses it unopened.
            const FileRead f =
                read_regular_file(QFile::encodeName(dir.filePath(name)).toStdString(), 64 * 1024);
            if (!f) continue;
            const auto manifest = parse_module_manifest(QByteArray::fromStdString(f.bytes));
            // ASCII case only: Unicode folding would let the Kelvin sign stand for "K".
            if (manifest && text::equals_ignore_case(manifest->progid.toStdString(), key))
                return manifest;
        }
    }
    return std::nullopt;
}

namespace {

// The libraries loaded, by the identity of their files. A process has one loader, so
// this is the process's.
std::map<std::pair<dev_t, ino_t>, void*>& loaded_libraries()
{
    static std::map<std::pair<dev_t, ino_t>, void*> loaded;
    return loaded;
}

QString decoded(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The name of the group `gid`; its number where it has none.
QString group_name(gid_t gid)
{
    const long hint = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    struct group entry {};
    struct group* found = nullptr;
    while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}

// Who besides its owner may change an entry of `mode` that the group `gid` holds.
std::optional<QString> also_written_by(mode_t mode, gid_t gid)
{
    if ((mode & S_IWOTH) != 0) return QStringLiteral("other users");
    if ((mode & S_IWGRP) != 0)
        return QStringLiteral("members of the group %1").arg(group_name(gid));
    return std::nullopt;
}

bool trusted(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// What on a way lets someone other than the user or root change what is reached by it.
struct WayFault {
    enum class Kind { folder_owner, folder_written, link_owner } kind;
    std::string at;
    QString who;         // Kind::folder_written: who besides its owner may change the folder
    bool last = false;   // the way's last folder
};

// The first fault of the folders `way` and the links `links` met on it: none when the
// user or root owns each and no one else may write those folders. A folder others may
// write passes when sticky: there no one but its owner can take away or replace what the
// user owns. With `open_last` the last folder does not, where the loader looks for names
// that are not there yet, which anyone who may write there could make.
std::optional<WayFault> way_fault(const std::vector<WayFolder>& way,
                                  const std::vector<PassedLink>& links, bool open_last)
{
    using Kind = WayFault::Kind;
    for (std::size_t i = 0; i < way.size(); ++i) {
        const WayFolder& f = way[i];
        const bool last = i + 1 == way.size();
        if (!trusted(f.owner)) return WayFault{Kind::folder_owner, f.shown.string(), {}, last};
        if ((f.mode & S_ISVTX) != 0 && !(open_last && last)) continue;
        if (const std::optional<QString> who = also_written_by(f.mode, f.group))
            return WayFault{Kind::folder_written, f.shown.string(), *who, last};
    }
    for (const PassedLink& link : links)
        if (!trusted(link.owner)) return WayFault{Kind::link_owner, link.at.name, {}, false};
    return std::nullopt;
}

QString on_its_way(const WayFault& f)
{
    switch (f.kind) {
    case WayFault::Kind::folder_owner:
        return QStringLiteral("the folder %1 on its way belongs to another user.")
            .arg(decoded(f.at));
    case WayFault::Kind::folder_written:
        return QStringLiteral("%1 may change the folder %2 on its way.").arg(f.who, decoded(f.at));
    case WayFault::Kind::link_owner: break;
    }
    return QStringLiteral("the link %1 on its way belongs to another user.").arg(decoded(f.at));
}

// Why the library the walk reached may run code no one but the user or root chose: none
// when the user or root owns it and every folder and link on its way, and no one else
// may write it or those folders (way_fault).
std::optional<QString> not_safe(const WalkEnd& at, const std::vector<WayFolder>& way,
                                const struct stat& file)
{
    if (const std::optional<WayFault> fault = way_fault(way, at.links, false))
        return on_its_way(*fault);
    if (!trusted(file.st_uid)) return QStringLiteral("it belongs to another user.");
    if (const std::optional<QString> who = also_written_by(file.st_mode, file.st_gid))
        return QStringLiteral("%1 may change it.").arg(*who);
    return std::nullopt;
}

// Why the folder `folder`, which the library's list `tag` names, may hold a library
// another user put there for the loader to take as one of this library's own: its way
// passes the rule of the library's way, and no one else may write the folder itself,
// sticky or not. Where it is not there, the folder on its way where it would be made
// may be written by no one else.
std::optional<QString> search_folder_not_safe(const char* tag, const std::string& folder)
{
    const QString named =
        QStringLiteral("its %1 names the folder %2").arg(QLatin1String(tag), decoded(folder));
    std::string why;
    bool refused = false;
    std::vector<WayFolder> way;
    const std::optional<WalkEnd> at =
        walk_path(folder, LastPart::folder, &why, &refused, nullptr, &way);
    const bool missing = !at && !refused && (errno == ENOENT || errno == ENOTDIR);
    if ((!at && !missing) || way.empty()) return named + QStringLiteral(": ") + decoded(why);
    const std::optional<WayFault> fault =
        way_fault(way, at ? at->links : std::vector<PassedLink>{}, true);
    if (!fault) return std::nullopt;
    if (!missing && fault->last && fault->kind == WayFault::Kind::folder_owner)
        return named + QStringLiteral(", which belongs to another user.");
    if (!missing && fault->last && fault->kind == WayFault::Kind::folder_written)
        return named + QStringLiteral(", which %1 may change.").arg(fault->who);
    return named
           + (missing ? QStringLiteral(", which is not there, and ") : QStringLiteral(", and "))
           + on_its_way(*fault);
}

// Why the folders the library open as `file` names for its own libraries (its RUNPATH
// and RPATH) may hold what another user put there; `origin` is its folder, $ORIGIN.
std::optional<QString> search_folders_not_safe(const FileHandle& file, const struct stat& st,
                                               const std::string& origin)
{
    const auto lists = library_search_lists(file.fd(), static_cast<std::uint64_t>(st.st_size));
    if (!lists)
        return QStringLiteral(
            "its dynamic section, which names the folders its own libraries "
            "are looked for in, can not be read.");
    for (const SearchList& list : *lists) {
        const QString tag = QLatin1String(list.tag);
        for (std::size_t from = 0;;) {
            const std::size_t colon = list.entries.find(':', from);
            const std::string entry = list.entries.substr(from, colon - from);
            if (entry.empty())
                return QStringLiteral(
                           "its %1 has an empty entry, which stands for the folder "
                           "the program runs in.")
                    .arg(tag);
            const std::optional<std::string> folder = expand_origin(entry, origin);
            if (!folder)
                return QStringLiteral(
                           "its %1 names %2, which only the system's loader can "
                           "work out.")
                    .arg(tag, decoded(entry));
            if (!folder->starts_with('/'))
                return QStringLiteral(
                           "its %1 names the folder %2, which depends on the "
                           "folder the program runs in.")
                    .arg(tag, decoded(entry));
            if (const std::optional<QString> unsafe = search_folder_not_safe(list.tag, *folder))
                return unsafe;
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
    }
    return std::nullopt;
}

// Whether the library `lib` the loader gave is mapped from the file `st`: the mapping
// that holds its dynamic section is of that file's device and inode.
bool mapped_from(void* lib, const FileId& file)
{
    link_map* map = nullptr;
    if (::dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(map->l_ld);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        unsigned int major_number = 0, minor_number = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %llu", &start, &end,
                        &major_number, &minor_number, &inode)
            != 5)
            continue;
        if (at < start || at >= end) continue;
        // The file is held open until then: its number is its own.
        return is_that_file(makedev(major_number, minor_number), inode, file).may_be();
    }
    return false;
}

}   // namespace

void* load_module_symbol(const QString& library, const char* symbol, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return nullptr;
    };
    const QString not_found = QStringLiteral("The library %1 was not found.").arg(library);
    const auto not_loaded = [&library](const QString& reason) {
        return QStringLiteral("The library %1 is not loaded: %2").arg(library, reason);
    };
    if (!QDir::isAbsolutePath(library)) return fail(not_found);
    std::string why;
    bool refused = false;
    std::vector<WayFolder> way;
    const std::optional<WalkEnd> at = walk_path(QFile::encodeName(library).toStdString(),
                                                LastPart::follow, &why, &refused, nullptr, &way);
    if (!at) {
        if (!refused && (errno == ENOENT || errno == ENOTDIR)) return fail(not_found);
        return fail(not_loaded(decoded(why)));
    }
    if (!at->exists || !S_ISREG(at->entry.st_mode)) return fail(not_found);
    // Opened within the folder the walk reached and checked to be the entry it found; held
    // open until the file the loader maps is checked to be this one, so that no other
    // file can be given its inode meanwhile.
    FileHandle file(::openat(at->folder.fd(), at->name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.fd(), &st) != 0)
        return fail(not_loaded(QString::fromLocal8Bit(std::strerror(errno))));
    const FileId held = file_id_of(file.fd());
    if (!S_ISREG(st.st_mode) || !is_that_file(file_id_of(*at), held).may_be())
        return fail(not_found);
    if (const std::optional<QString> unsafe = not_safe(*at, way, st))
        return fail(not_loaded(*unsafe));
    void* lib = nullptr;
    if (auto it = loaded_libraries().find({st.st_dev, st.st_ino}); it != loaded_libraries().end()) {
        lib = it->second;
    } else {
        const std::string walked = at->shown.string();
        if (const std::optional<QString> unsafe =
                search_folders_not_safe(file, st, at->shown.parent_path().string()))
            return fail(not_loaded(*unsafe));
        // By the path the walk reached, links followed, so that $ORIGIN is the folder
        // checked: every folder on it passed above, so only the user or root could have
        // changed what it names since.
        lib = ::dlopen(walked.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!lib) {
            // The loader's own words, about the library by the name the user gave.
            QString said = QString::fromLocal8Bit(::dlerror());
            said.replace(decoded(walked), library);
            return fail(said);
        }
        // The loader knows a library by every name it was given and gives the one it
        // holds for a name again, whatever is there now.
        if (!mapped_from(lib, held)) {
            ::dlclose(lib);
            return fail(not_loaded(QStringLiteral("the system's loader gave another file, "
                                                  "which it loaded earlier by the name %1; "
                                                  "start the program again to load this one.")
                                       .arg(decoded(walked))));
        }
        // It stays loaded for the rest of the program: objects made by it may still be
        // referenced by the slots.
        loaded_libraries().emplace(std::pair{st.st_dev, st.st_ino}, lib);
    }
    void* f = ::dlsym(lib, symbol);
    if (!f && error)
        *error = QStringLiteral("The library %1 has no entry point %2.")
                     .arg(library, QLatin1String(symbol));
    return f;
}

}   // namespace platform
