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
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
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

// A library loaded for a module, and the file it was loaded from: that file stays mapped
// for the rest of the program, so its numbers stay its own.
struct LoadedLibrary {
    FileId file;
    void* handle = nullptr;
};

// The libraries loaded. A process has one loader, so this is the process's.
std::vector<LoadedLibrary>& loaded_libraries()
{
    static std::vector<LoadedLibrary> loaded;
    return loaded;
}

// Every name the loader was given for a module's library, the process's as the loader is.
std::set<std::string>& names_given()
{
    static std::set<std::string> given;
    return given;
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
        if (!is_own(f.owner)) return WayFault{Kind::folder_owner, f.shown.string(), {}, last};
        if ((f.mode & S_ISVTX) != 0 && !(open_last && last)) continue;
        if (const std::optional<QString> who = also_written_by(f.mode, f.group))
            return WayFault{Kind::folder_written, f.shown.string(), *who, last};
    }
    for (const PassedLink& link : links)
        if (!is_own(link.owner)) return WayFault{Kind::link_owner, link.at.name, {}, false};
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
    if (!is_own(file.st_uid)) return QStringLiteral("it belongs to another user.");
    if (const std::optional<QString> who = also_written_by(file.st_mode, file.st_gid))
        return QStringLiteral("%1 may change it.").arg(*who);
    return std::nullopt;
}

// A library's file as a walk of its path reached it (walk_path, links followed), open
// within the folder the walk reached, with the path the walk reached ($ORIGIN is its
// folder) and the file's size.
struct ReachedLibrary {
    FileHandle file;
    FileId id;
    std::uint64_t size = 0;
    std::filesystem::path shown;
};

// No file the loader could map stands at a path: nothing (`absent`: the name, or a folder
// on the way, is not there), or something other than a regular file, which the loader
// refuses itself.
struct NoLibrary {
    bool absent = true;
};

// The library at `path`, reached as every name the program opens and opened there: checked
// to be the entry the walk found (both held, so the numbers decide), then to pass the rule
// of not_safe. Else why it may run code no one but the user or root chose.
std::variant<ReachedLibrary, NoLibrary, QString> reach_library(const std::string& path)
{
    std::string why;
    bool refused = false;
    const std::optional<WalkEnd> at = walk_path(path, LastPart::follow, &why, &refused);
    if (!at) {
        if (!refused && (errno == ENOENT || errno == ENOTDIR)) return NoLibrary{};
        return decoded(why);
    }
    if (!at->exists) return NoLibrary{};
    if (!S_ISREG(at->entry.st_mode)) return NoLibrary{false};
    FileHandle file(::openat(at->folder.fd(), at->name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    const FileId id = file ? file_id_of(file.fd(), &st) : FileId{};
    if (!id) return QString::fromLocal8Bit(std::strerror(errno));
    if (!same_now(id, file_id_of(*at)))
        return QStringLiteral("it was replaced while it was looked at.");
    if (const std::optional<QString> unsafe = not_safe(*at, at->way, st)) return *unsafe;
    return ReachedLibrary{std::move(file), id, static_cast<std::uint64_t>(st.st_size), at->shown};
}

// What the library reached as `lib` names for the loader; else the reason.
std::variant<LibraryNames, QString> names_of(const ReachedLibrary& lib)
{
    std::optional<LibraryNames> names = library_names(lib.file.fd(), lib.size);
    if (!names)
        return QStringLiteral(
            "its dynamic section, which names its own libraries and the folders they are "
            "looked for in, can not be read.");
    return std::move(*names);
}

// Why the folder `folder`, which `source` names ("its RUNPATH", "LD_LIBRARY_PATH"), may
// hold a library another user put there for the loader to take: its way passes the rule
// of a library's way, and no one else may write the folder itself, sticky or not. Where it
// is not there, the folder on its way where it would be made may be written by no one else.
std::optional<QString> search_folder_not_safe(const QString& source, const std::string& folder)
{
    const QString named = QStringLiteral("%1 names the folder %2").arg(source, decoded(folder));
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

// The folders of the list `entries`, which `source` names for the reason, split at each
// of `separators`, in the loader's order, with $ORIGIN made `origin` where the list has
// one; else why one of them may hold what another user put there.
std::variant<std::vector<std::string>, QString> list_folders(
    const std::string& entries, const char* separators, const QString& source,
    const std::optional<std::string>& origin)
{
    std::vector<std::string> folders;
    for (std::size_t from = 0;;) {
        const std::size_t end = entries.find_first_of(separators, from);
        const std::string entry = entries.substr(from, end - from);
        if (entry.empty())
            return QStringLiteral(
                       "%1 has an empty entry, which stands for the folder the program runs in.")
                .arg(source);
        const std::optional<std::string> folder =
            origin ? expand_origin(entry, *origin)
                   : (entry.find('$') == std::string::npos ? std::optional(entry) : std::nullopt);
        if (!folder)
            return QStringLiteral("%1 names %2, which only the system's loader can work out.")
                .arg(source, decoded(entry));
        if (!folder->starts_with('/'))
            return QStringLiteral(
                       "%1 names the folder %2, which depends on the folder the program runs in.")
                .arg(source, decoded(entry));
        if (const std::optional<QString> unsafe = search_folder_not_safe(source, *folder))
            return *unsafe;
        folders.push_back(*folder);
        if (end == std::string::npos) return folders;
        from = end + 1;
    }
}

// The folders of a library's list `tag` ("RUNPATH", "RPATH"), $ORIGIN made `origin`, the
// library's folder (list_folders); none where it has no such list.
std::variant<std::vector<std::string>, QString> search_folders(const std::vector<SearchList>& lists,
                                                               const char* tag,
                                                               const std::string& origin)
{
    for (const SearchList& list : lists)
        if (std::strcmp(list.tag, tag) == 0)
            return list_folders(list.entries, ":", QStringLiteral("its %1").arg(QLatin1String(tag)),
                                origin);
    return std::vector<std::string>{};
}

// The folders LD_LIBRARY_PATH names, where the loader looks for a bare name after the
// RPATH folders and before the RUNPATH ones (list_folders; it splits at ';' too, and takes
// $ORIGIN as the program's own folder: a name only it works out here). It read the
// variable when the program started, and the program never changes it.
std::variant<std::vector<std::string>, QString> library_path_folders()
{
    const char* value = std::getenv("LD_LIBRARY_PATH");
    if (!value || *value == '\0') return std::vector<std::string>{};
    return list_folders(value, ":;", QStringLiteral("LD_LIBRARY_PATH"), std::nullopt);
}

// Whether the loader already holds a library it gives for the bare name `name`: then it
// maps no file for it.
bool loader_holds(const std::string& name)
{
    void* held = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!held) return false;
    ::dlclose(held);
    return true;
}

// The library at `path` that the loader would map for a module, reached as the module
// itself is; none where no file the loader could map is there, and no one else could make
// one where the loader will look for it again. Else why it may run code no one but the
// user or root chose.
std::variant<std::optional<ReachedLibrary>, QString> needed_library(const std::string& path)
{
    auto reached = reach_library(path);
    if (QString* unsafe = std::get_if<QString>(&reached)) return std::move(*unsafe);
    if (ReachedLibrary* lib = std::get_if<ReachedLibrary>(&reached))
        return std::optional<ReachedLibrary>{std::move(*lib)};
    if (!std::get<NoLibrary>(reached).absent) return std::optional<ReachedLibrary>{};
    std::string why;
    bool refused = false;
    std::vector<WayFolder> folders;
    const std::optional<WalkEnd> parent =
        walk_path(std::filesystem::path(path).parent_path(), LastPart::folder, &why, &refused,
                  nullptr, &folders);
    if (!parent && (refused || (errno != ENOENT && errno != ENOTDIR))) return decoded(why);
    if (const std::optional<WayFault> fault =
            way_fault(folders, parent ? parent->links : std::vector<PassedLink>{}, true))
        return QStringLiteral("it is not there, and ") + on_its_way(*fault);
    return std::optional<ReachedLibrary>{};
}

// A library the loader will map for a module, as it was read when it was reached (and
// closed): what it names for the loader, its folder ($ORIGIN), the RPATH folders of the
// libraries that brought it in (the loader looks there too for what one with no RUNPATH
// needs), and what leads to it for the reason ("it needs the library …, which is …: ").
struct LibraryToWalk {
    LibraryNames names;
    std::string origin;
    std::vector<std::string> inherited_rpath;
    QString way;
};

// Why a library the loader will map for the module reached as `module`, which names
// `names`, may run code no one but the user or root chose: the module's lists of folders,
// then every library it needs as the loader will find it (a name with a slash as a path, a
// bare name in the folders its lists and LD_LIBRARY_PATH name, in the loader's order), down
// their own lists and needs, pass the rule of the module's own way. A bare name the loader
// already holds maps nothing, and one found in none of those folders is the system's (its
// cache and default folders, which only root may change): neither is walked. Each library
// is read when it is reached and closed before the next: one is open at a time, however
// many there are.
std::optional<QString> libraries_not_safe(const ReachedLibrary& module, LibraryNames names)
{
    std::deque<LibraryToWalk> queue;
    queue.push_back({std::move(names), module.shown.parent_path().string(), {}, {}});
    // The loader maps a file once, and a name once, whoever needs it.
    std::vector<FileId> walked{module.id};
    std::set<std::string> named;
    std::optional<std::vector<std::string>> library_path;   // read at the first bare name
    for (; !queue.empty(); queue.pop_front()) {
        const LibraryToWalk& lib = queue.front();
        const auto runpath = search_folders(lib.names.lists, "RUNPATH", lib.origin);
        if (const QString* unsafe = std::get_if<QString>(&runpath)) return lib.way + *unsafe;
        const auto rpath = search_folders(lib.names.lists, "RPATH", lib.origin);
        if (const QString* unsafe = std::get_if<QString>(&rpath)) return lib.way + *unsafe;
        // The loader ignores the RPATH of a library with a RUNPATH, and for what such a one
        // needs, the RPATHs of the ones above it too.
        const bool has_runpath =
            std::any_of(lib.names.lists.begin(), lib.names.lists.end(),
                        [](const SearchList& l) { return std::strcmp(l.tag, "RUNPATH") == 0; });
        std::vector<std::string> inherited = lib.inherited_rpath;
        if (!has_runpath) {
            const auto& own = std::get<std::vector<std::string>>(rpath);
            inherited.insert(inherited.begin(), own.begin(), own.end());
        }
        for (const std::string& written : lib.names.needed) {
            const QString need = QStringLiteral("it needs the library %1").arg(decoded(written));
            const std::optional<std::string> name = written.find('$') == std::string::npos
                                                        ? written
                                                        : expand_origin(written, lib.origin);
            if (!name)
                return lib.way + need
                       + QStringLiteral(", which only the system's loader can work out.");
            if (!named.insert(*name).second) continue;
            std::vector<std::string> paths;
            if (name->find('/') != std::string::npos) {
                if (!name->starts_with('/'))
                    return lib.way + need
                           + QStringLiteral(
                               ", which the system's loader would look for from the folder "
                               "the program runs in.");
                paths.push_back(*name);
            } else {
                if (loader_holds(*name)) continue;
                if (!library_path) {
                    auto folders = library_path_folders();
                    if (const QString* unsafe = std::get_if<QString>(&folders))
                        return lib.way + need + QStringLiteral(": ") + *unsafe;
                    library_path = std::move(std::get<std::vector<std::string>>(folders));
                }
                // Every one of the folders that holds it: the loader passes over one that
                // is not a library for this machine.
                std::vector<std::string> searched =
                    has_runpath ? std::vector<std::string>{} : inherited;
                searched.insert(searched.end(), library_path->begin(), library_path->end());
                if (has_runpath) {
                    const auto& own = std::get<std::vector<std::string>>(runpath);
                    searched.insert(searched.end(), own.begin(), own.end());
                }
                for (const std::string& folder : searched) paths.push_back(folder + "/" + *name);
            }
            for (const std::string& path : paths) {
                const QString at =
                    path == *name ? need + QStringLiteral(": ")
                                  : need + QStringLiteral(", which is %1: ").arg(decoded(path));
                auto found = needed_library(path);
                if (const QString* unsafe = std::get_if<QString>(&found))
                    return lib.way + at + *unsafe;
                const std::optional<ReachedLibrary>& next =
                    std::get<std::optional<ReachedLibrary>>(found);
                if (!next || std::any_of(walked.begin(), walked.end(), [&next](const FileId& w) {
                        return bool(is_that_file(next->id, w));
                    }))
                    continue;
                walked.push_back(next->id);
                auto next_names = names_of(*next);
                if (const QString* unreadable = std::get_if<QString>(&next_names))
                    return lib.way + at + *unreadable;
                queue.push_back({std::move(std::get<LibraryNames>(next_names)),
                                 next->shown.parent_path().string(), inherited, lib.way + at});
            }
        }
    }
    return std::nullopt;
}

// The path `walked` spelled as the loader was never given it: "./" before its file's name,
// once or more. The loader gives a library it holds for a name it was given before without
// looking at the file there now; for a name it was never given, it opens the file and
// gives a library it holds only when that file is the one the library was loaded from,
// by numbers that stay that file's while it is mapped (on btrfs too, where the kernel's
// list of mappings shows every subvolume's files with one device). The name leads to the
// same file, and names the same folder for $ORIGIN.
std::string name_never_given(const std::filesystem::path& walked)
{
    const std::string folder = walked.parent_path().string();
    const std::string stem = folder.ends_with('/') ? folder : folder + "/";
    for (std::string dots = "./";; dots += "./") {
        std::string name = stem + dots + walked.filename().string();
        if (names_given().insert(name).second) return name;
    }
}

// Whether the loader holds a library it mapped for the name `name`, by which alone it knows
// it (a library it gave for a name because it held its file already keeps its first).
bool loader_maps(const std::string& name)
{
    std::pair<const std::string*, bool> looked{&name, false};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* l = static_cast<std::pair<const std::string*, bool>*>(data);
            l->second = l->second || (info->dlpi_name && *l->first == info->dlpi_name);
            return 0;
        },
        &looked);
    return looked.second;
}

// Whether the library `lib` the loader gave is the file reached as `file`, held open
// meanwhile: what it mapped holds that file's bytes (mapped_from_file). It opened the
// name walked again: this finds another file put there since the walk. None with the
// reason where that could not be checked.
std::variant<bool, QString> is_reached_file(void* lib, const ReachedLibrary& file)
{
    link_map* map = nullptr;
    const ElfW(Phdr)* headers = nullptr;
    if (::dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return QStringLiteral("the system's loader does not say where it put it");
    const int count = ::dlinfo(lib, RTLD_DI_PHDR, &headers);
    if (count < 0 || !headers)
        return QStringLiteral("the system's loader does not say where its parts are");
    const std::optional<bool> same = mapped_from_file(
        map->l_addr, headers, static_cast<std::size_t>(count), file.file.fd(), file.size);
    if (!same) return QStringLiteral("the file could not be read again");
    return *same;
}

// Loads the library reached as `file` for a module, known to the user as `library`, once
// it and every library it needs passed the rules: by the path the walk reached, links
// followed, so that $ORIGIN is the folder checked (every folder on it passed, so only the
// user or root could have changed what it names since), then checked to be the file
// reached. Else the whole message for the user.
std::variant<void*, QString> load_checked(const ReachedLibrary& file, const QString& library)
{
    const auto not_loaded = [&library](const QString& reason) {
        return QStringLiteral("The library %1 is not loaded: %2").arg(library, reason);
    };
    auto names = names_of(file);
    if (const QString* unreadable = std::get_if<QString>(&names)) return not_loaded(*unreadable);
    // The loader writes into the code of such a library as it maps it: what it mapped could
    // not be told from another file's code.
    if (std::get<LibraryNames>(names).text_relocations)
        return not_loaded(QStringLiteral(
            "its code is changed as it is loaded (text relocations), so the program could not "
            "check that the code the system's loader maps is this file's; build it with "
            "-fPIC."));
    if (const std::optional<QString> unsafe =
            libraries_not_safe(file, std::move(std::get<LibraryNames>(names))))
        return not_loaded(*unsafe);
    const std::string name = name_never_given(file.shown);
    void* lib = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        // The loader's own words, about the library by the name the user gave.
        QString said = QString::fromLocal8Bit(::dlerror());
        said.replace(decoded(name), library);
        return said;
    }
    const std::variant<bool, QString> same = is_reached_file(lib, file);
    if (std::get_if<bool>(&same) && std::get<bool>(same)) return lib;
    const bool mapped = loader_maps(name);
    ::dlclose(lib);
    const QString why = std::holds_alternative<bool>(same)
                            ? QStringLiteral(
                                "the code the system's loader took from its path is not the "
                                "checked file's: the file was replaced meanwhile.")
                            : QStringLiteral(
                                  "the program could not check that the code the system's loader "
                                  "took from its path is the checked file's, as %1.")
                                  .arg(std::get<QString>(same));
    // A library the loader mapped ran its start-up code. It keeps one it may not unload (one
    // that asks so, one whose C++ objects must be one in the program).
    if (!mapped) return not_loaded(why);
    if (loader_maps(name))
        return QStringLiteral(
                   "The library %1 is not used, but its start-up code ran, and the system's "
                   "loader keeps it: %2")
            .arg(library, why);
    return QStringLiteral("The library %1 was unloaded after its start-up code ran: %2")
        .arg(library, why);
}

}   // namespace

void* load_module_symbol(const QString& library, const char* symbol, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return nullptr;
    };
    const QString not_found = QStringLiteral("The library %1 was not found.").arg(library);
    if (!QDir::isAbsolutePath(library)) return fail(not_found);
    // Held open until the file the loader maps is checked to be this one, so that no other
    // file can be given its number meanwhile.
    auto reached = reach_library(QFile::encodeName(library).toStdString());
    if (const QString* unsafe = std::get_if<QString>(&reached))
        return fail(QStringLiteral("The library %1 is not loaded: %2").arg(library, *unsafe));
    if (std::holds_alternative<NoLibrary>(reached)) return fail(not_found);
    const ReachedLibrary& file = std::get<ReachedLibrary>(reached);
    auto& loaded = loaded_libraries();
    const auto it = std::find_if(loaded.begin(), loaded.end(), [&file](const LoadedLibrary& l) {
        return same_now(l.file, file.id);
    });
    void* lib = it != loaded.end() ? it->handle : nullptr;
    if (!lib) {
        std::variant<void*, QString> made = load_checked(file, library);
        if (const QString* why = std::get_if<QString>(&made)) return fail(*why);
        lib = std::get<void*>(made);
        // It stays loaded for the rest of the program: objects made by it may still be
        // referenced by the slots.
        loaded.push_back({file.id, lib});
    }
    void* f = ::dlsym(lib, symbol);
    if (!f && error)
        *error = QStringLiteral("The library %1 has no entry point %2.")
                     .arg(library, QLatin1String(symbol));
    return f;
}

}   // namespace platform
