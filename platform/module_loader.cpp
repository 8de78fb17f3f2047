#include "platform/module_loader.h"

#include "platform/file_read.h"
#include "platform/path_walk.h"
#include "platform/plain_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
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

// The libraries loaded, by the identity of their files. A process has one loader, so
// this is the process's.
std::map<std::pair<dev_t, ino_t>, void*>& loaded_libraries()
{
    static std::map<std::pair<dev_t, ino_t>, void*> loaded;
    return loaded;
}

// Why the library the walk reached may run code no one but the user or root chose:
// none when the user or root owns it and every folder and link on its way, and no one
// else may write it or those folders. A folder others may write passes only when
// sticky: there no one but its owner can take away or replace what the user owns.
std::optional<QString> not_safe(const WalkEnd& at, const std::vector<WayFolder>& way,
                                const struct stat& file)
{
    const uid_t me = ::geteuid();
    const auto trusted = [me](uid_t owner) { return owner == me || owner == 0; };
    const auto shown = [](const std::filesystem::path& p) {
        return QFile::decodeName(QByteArray::fromStdString(p.string()));
    };
    for (const WayFolder& f : way) {
        if (!trusted(f.owner))
            return QStringLiteral("the folder %1 on its way belongs to another user.")
                .arg(shown(f.shown));
        if ((f.mode & (S_IWGRP | S_IWOTH)) != 0 && (f.mode & S_ISVTX) == 0)
            return QStringLiteral("other users may change the folder %1 on its way.")
                .arg(shown(f.shown));
    }
    for (const PassedLink& link : at.links)
        if (!trusted(link.owner))
            return QStringLiteral("the link %1 on its way belongs to another user.")
                .arg(shown(link.at.name));
    if (!trusted(file.st_uid)) return QStringLiteral("it belongs to another user.");
    if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("other users may change it.");
    return std::nullopt;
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
        return fail(not_loaded(QFile::decodeName(QByteArray::fromStdString(why))));
    }
    if (!at->exists || !S_ISREG(at->entry.st_mode)) return fail(not_found);
    // Opened within the folder the walk reached and checked to be the entry it found, so
    // what is looked at is what the system's loader maps: the loader is given the open
    // file, never the name again.
    FileHandle file(::openat(at->folder.fd(), at->name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.fd(), &st) != 0)
        return fail(not_loaded(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode) || st.st_dev != at->entry.st_dev || st.st_ino != at->entry.st_ino)
        return fail(not_found);
    if (const std::optional<QString> unsafe = not_safe(*at, way, st))
        return fail(not_loaded(*unsafe));
    void* lib = nullptr;
    if (auto it = loaded_libraries().find({st.st_dev, st.st_ino}); it != loaded_libraries().end()) {
        lib = it->second;
    } else {
        const std::string handle_path = "/proc/self/fd/" + std::to_string(file.fd());
        lib = ::dlopen(handle_path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!lib) {
            // The loader's own words, about the library by the name the user gave.
            QString said = QString::fromLocal8Bit(::dlerror());
            said.replace(QString::fromStdString(handle_path), library);
            return fail(said);
        }
        // The loader knows a library by every name it was given and gives it again for
        // the same name: the descriptor stays open for good, so no other library is
        // ever given its number. The library stays loaded for the rest of the program
        // too: objects made by it may still be referenced by the slots.
        static_cast<void>(file.release());
        loaded_libraries().emplace(std::pair{st.st_dev, st.st_ino}, lib);
    }
    void* f = ::dlsym(lib, symbol);
    if (!f && error)
        *error = QStringLiteral("The library %1 has no entry point %2.")
                     .arg(library, QLatin1String(symbol));
    return f;
}

}   // namespace platform
