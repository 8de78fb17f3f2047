#include "platform/module_loader.h"

#include "platform/file_read.h"
#include "platform/plain_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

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

void* load_module_symbol(const QString& library, const char* symbol, QString* error)
{
    const QFileInfo info(library);
    if (!QDir::isAbsolutePath(library) || !info.isFile()) {
        if (error) *error = QStringLiteral("The library %1 was not found.").arg(library);
        return nullptr;
    }
    // The library stays loaded for the rest of the program: objects made by it may
    // still be referenced by the slots.
    QLibrary lib(info.absoluteFilePath());
    if (!lib.load()) {
        if (error) *error = lib.errorString();
        return nullptr;
    }
    QFunctionPointer f = lib.resolve(symbol);
    if (!f && error)
        *error = QStringLiteral("The library %1 has no entry point %2.")
                     .arg(info.absoluteFilePath(), QLatin1String(symbol));
    return reinterpret_cast<void*>(f);
}

}   // namespace platform
