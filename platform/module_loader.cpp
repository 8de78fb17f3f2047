#include "platform/module_loader.h"

#include "platform/elf_search_path.h"
#include "platform/file_owners.h"
#include "platform/file_read.h"
#include "platform/path_walk.h"
#include "platform/plain_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <sys/mman.h>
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

// Who besides its owner may change an entry of `mode` that the group `gid` holds.
std::optional<QString> also_written_by(mode_t mode, gid_t gid)
{
    const std::optional<std::string> who = others_who_may_write(mode, gid);
    if (!who) return std::nullopt;
    return QString::fromLocal8Bit(who->c_str());
}

bool trusted(uid_t owner)
{
    return is_own(owner);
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

// The folders of the lists `lists` of a library whose folder is `origin`, $ORIGIN made
// that folder, in the loader's order; else why one of them may hold what another user put
// there.
std::variant<std::vector<std::string>, QString> search_folders(const std::vector<SearchList>& lists,
                                                               const char* tag,
                                                               const std::string& origin)
{
    std::vector<std::string> folders;
    for (const SearchList& list : lists) {
        if (std::strcmp(list.tag, tag) != 0) continue;
        const QString named = QLatin1String(tag);
        for (std::size_t from = 0;;) {
            const std::size_t colon = list.entries.find(':', from);
            const std::string entry = list.entries.substr(from, colon - from);
            if (entry.empty())
                return QStringLiteral(
                           "its %1 has an empty entry, which stands for the folder "
                           "the program runs in.")
                    .arg(named);
            const std::optional<std::string> folder = expand_origin(entry, origin);
            if (!folder)
                return QStringLiteral(
                           "its %1 names %2, which only the system's loader can "
                           "work out.")
                    .arg(named, decoded(entry));
            if (!folder->starts_with('/'))
                return QStringLiteral(
                           "its %1 names the folder %2, which depends on the "
                           "folder the program runs in.")
                    .arg(named, decoded(entry));
            if (const std::optional<QString> unsafe = search_folder_not_safe(list.tag, *folder))
                return *unsafe;
            folders.push_back(*folder);
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
    }
    return folders;
}

// A library the loader will map for a module, open as the walk reached it: its size,
// its folder ($ORIGIN), the RPATH folders of the libraries that brought it in (the
// loader looks there too for what one with no RUNPATH needs), and what leads to it for
// the reason ("it needs the library …, which is …: ").
struct LibraryToWalk {
    FileHandle file;
    std::uint64_t size = 0;
    std::string origin;
    std::vector<std::string> inherited_rpath;
    QString way;
};

// Whether the loader already holds a library it gives for the bare name `name`: then it
// maps no file for it.
bool loader_holds(const std::string& name)
{
    void* held = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!held) return false;
    ::dlclose(held);
    return true;
}

// The library at `path` that the loader would map for a module, walked and opened as
// the module itself is; none where nothing is there. Else why it may run code no one
// but the user or root chose.
std::variant<std::optional<LibraryToWalk>, QString> walk_library(const std::string& path)
{
    std::string why;
    bool refused = false;
    std::vector<WayFolder> way;
    const std::optional<WalkEnd> at =
        walk_path(path, LastPart::follow, &why, &refused, nullptr, &way);
    const bool missing =
        (!at && !refused && (errno == ENOENT || errno == ENOTDIR)) || (at && !at->exists);
    if (missing) {
        // The loader will look for it there again: no one else may make it meanwhile.
        std::vector<WayFolder> folders;
        const std::optional<WalkEnd> parent =
            walk_path(std::filesystem::path(path).parent_path(), LastPart::folder, &why, &refused,
                      nullptr, &folders);
        if (!parent && (refused || (errno != ENOENT && errno != ENOTDIR))) return decoded(why);
        if (const std::optional<WayFault> fault =
                way_fault(folders, parent ? parent->links : std::vector<PassedLink>{}, true))
            return QStringLiteral("it is not there, and ") + on_its_way(*fault);
        return std::optional<LibraryToWalk>{};
    }
    if (!at) return decoded(why);
    // The loader opens what a link leads to; anything but a regular file it refuses itself.
    if (!S_ISREG(at->entry.st_mode)) return std::optional<LibraryToWalk>{};
    FileHandle file(::openat(at->folder.fd(), at->name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.fd(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (st.st_dev != at->entry.st_dev || st.st_ino != at->entry.st_ino)
        return QStringLiteral("it was replaced while it was looked at.");
    if (const std::optional<QString> unsafe = not_safe(*at, way, st)) return *unsafe;
    LibraryToWalk lib;
    lib.file = std::move(file);
    lib.size = static_cast<std::uint64_t>(st.st_size);
    lib.origin = at->shown.parent_path().string();
    return std::optional<LibraryToWalk>{std::move(lib)};
}

// Why a library the loader will map for the module open as `module` may run code no one
// but the user or root chose: the module's lists of folders, then every library it needs
// as the loader will find it (a name with a slash as a path, a bare name in the folders
// the lists name, in the loader's order), down their own lists and needs, pass the rule
// of the module's own way. A bare name the loader already holds maps nothing, and one
// found in none of those folders is the system's (its cache and default folders, which
// only root may change): neither is walked.
std::optional<QString> libraries_not_safe(const FileHandle& module, const struct stat& st,
                                          const std::string& origin)
{
    std::deque<LibraryToWalk> queue;
    queue.push_back({module.duplicate(), static_cast<std::uint64_t>(st.st_size), origin, {}, {}});
    if (!queue.front().file) return QString::fromLocal8Bit(std::strerror(errno));
    std::set<std::pair<dev_t, ino_t>> walked{{st.st_dev, st.st_ino}};
    std::set<std::string> named;   // the loader maps a bare name once, whoever needs it
    for (; !queue.empty(); queue.pop_front()) {
        const LibraryToWalk& lib = queue.front();
        const std::optional<LibraryNames> names = library_names(lib.file.fd(), lib.size);
        if (!names)
            return lib.way
                   + QStringLiteral(
                       "its dynamic section, which names its own libraries and the folders "
                       "they are looked for in, can not be read.");
        const auto runpath = search_folders(names->lists, "RUNPATH", lib.origin);
        if (const QString* unsafe = std::get_if<QString>(&runpath)) return lib.way + *unsafe;
        const auto rpath = search_folders(names->lists, "RPATH", lib.origin);
        if (const QString* unsafe = std::get_if<QString>(&rpath)) return lib.way + *unsafe;
        // The loader ignores the RPATH of a library with a RUNPATH, and for what such a one
        // needs, the RPATHs of the ones above it too.
        const bool has_runpath =
            std::any_of(names->lists.begin(), names->lists.end(),
                        [](const SearchList& l) { return std::strcmp(l.tag, "RUNPATH") == 0; });
        std::vector<std::string> inherited = lib.inherited_rpath;
        if (!has_runpath) {
            const auto& own = std::get<std::vector<std::string>>(rpath);
            inherited.insert(inherited.begin(), own.begin(), own.end());
        }
        const std::vector<std::string>& searched =
            has_runpath ? std::get<std::vector<std::string>>(runpath) : inherited;
        for (const std::string& written : names->needed) {
            const QString need = QStringLiteral("it needs the library %1").arg(decoded(written));
            const std::optional<std::string> name = written.find('$') == std::string::npos
                                                        ? written
                                                        : expand_origin(written, lib.origin);
            if (!name)
                return lib.way + need
                       + QStringLiteral(", which only the system's loader can work out.");
            std::vector<std::string> paths;
            if (name->find('/') != std::string::npos) {
                if (!name->starts_with('/'))
                    return lib.way + need
                           + QStringLiteral(
                               ", which the system's loader would look for from the folder "
                               "the program runs in.");
                paths.push_back(*name);
            } else {
                if (!named.insert(*name).second || loader_holds(*name)) continue;
                // Every one of the folders that holds it: the loader passes over one that
                // is not a library for this machine.
                for (const std::string& folder : searched) paths.push_back(folder + "/" + *name);
            }
            for (const std::string& path : paths) {
                const QString at =
                    path == *name ? need + QStringLiteral(": ")
                                  : need + QStringLiteral(", which is %1: ").arg(decoded(path));
                auto found = walk_library(path);
                if (const QString* unsafe = std::get_if<QString>(&found))
                    return lib.way + at + *unsafe;
                std::optional<LibraryToWalk>& next = std::get<std::optional<LibraryToWalk>>(found);
                if (!next) continue;
                struct stat next_st {};
                if (::fstat(next->file.fd(), &next_st) != 0
                    || !walked.insert({next_st.st_dev, next_st.st_ino}).second)
                    continue;
                next->inherited_rpath = inherited;
                next->way = lib.way + at;
                queue.push_back(std::move(*next));
            }
        }
    }
    return std::nullopt;
}

// The device and inode of the file a mapping is of, as /proc/self/maps writes them.
struct MappedFile {
    unsigned int major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
};

// The one comparison of the check below: whether two mappings are of one file. Both lines
// come from the same kernel in the same notation, whatever fstat says of the file (btrfs
// gives each subvolume a device number of its own there, never in the maps).
bool same_mapped_file(const MappedFile& a, const MappedFile& b)
{
    // Both are mapped while they are compared, so numbers alike are one file.
    const auto id = [](const MappedFile& m) {
        FileId mapped;
        mapped.device = makedev(m.major_number, m.minor_number);
        mapped.inode = m.inode;
        mapped.known = true;
        return mapped;
    };
    return same_now(id(a), id(b));
}

// The file of the mapping that holds `address`, in the text of /proc/self/maps.
std::optional<MappedFile> mapping_at(const std::string& maps, std::uintptr_t address)
{
    for (std::size_t at = 0; at < maps.size();) {
        const std::string_view line = text::next_line(maps, at);
        std::uintptr_t start = 0, end = 0;
        MappedFile file;
        if (std::sscanf(std::string(line).c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %llu",
                        &start, &end, &file.major_number, &file.minor_number, &file.inode)
            != 5)
            continue;
        if (address >= start && address < end) return file;
    }
    return std::nullopt;
}

// Where the kernel lists the mappings of this process: a line each, a few thousand at
// most, each under a path's length.
constexpr const char* maps_file = "/proc/self/maps";
constexpr std::int64_t maps_read_limit = 64 * 1024 * 1024;

// Whether the library `lib` the loader gave is mapped from the file open as `fd`: the
// mapping that holds its dynamic section is of the file of a page of `fd` mapped here.
// None with the reason where that could not be checked.
std::variant<bool, QString> mapped_from(void* lib, int fd)
{
    link_map* map = nullptr;
    if (::dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return QStringLiteral("the system's loader does not say where it put it");
    const long page = ::sysconf(_SC_PAGESIZE);
    void* own = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_PRIVATE, fd, 0);
    if (own == MAP_FAILED)
        return QStringLiteral("it could not be mapped: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    // The lines of both mappings from one read, while the page holds the file.
    const FileRead maps = read_regular_file(maps_file, maps_read_limit);
    ::munmap(own, static_cast<std::size_t>(page));
    const QString shown = QLatin1String(maps_file);
    if (!maps) {
        const int error = maps.end == FileReadEnd::missing ? ENOENT : maps.error;
        return QStringLiteral("%1 could not be read (%2)")
            .arg(shown, maps.end == FileReadEnd::too_large ? QStringLiteral("it is too large")
                        : error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                     : QStringLiteral("it is not a regular file"));
    }
    const std::optional<MappedFile> loaded =
        mapping_at(maps.bytes, reinterpret_cast<std::uintptr_t>(map->l_ld));
    const std::optional<MappedFile> walked =
        mapping_at(maps.bytes, reinterpret_cast<std::uintptr_t>(own));
    if (!loaded || !walked) return QStringLiteral("%1 does not list the mappings").arg(shown);
    return same_mapped_file(*loaded, *walked);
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
    if (!S_ISREG(st.st_mode) || !same_now(file_id_of(*at), held))
        return fail(not_found);
    if (const std::optional<QString> unsafe = not_safe(*at, way, st))
        return fail(not_loaded(*unsafe));
    void* lib = nullptr;
    if (auto it = loaded_libraries().find({st.st_dev, st.st_ino}); it != loaded_libraries().end()) {
        lib = it->second;
    } else {
        const std::string walked = at->shown.string();
        if (const std::optional<QString> unsafe =
                libraries_not_safe(file, st, at->shown.parent_path().string()))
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
        const std::variant<bool, QString> same = mapped_from(lib, file.fd());
        if (const QString* unchecked = std::get_if<QString>(&same)) {
            ::dlclose(lib);
            return fail(not_loaded(
                QStringLiteral("the program could not check that the system's loader took this "
                               "file and not one it loaded earlier by the name %1, as %2.")
                    .arg(decoded(walked), *unchecked)));
        }
        if (!std::get<bool>(same)) {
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
