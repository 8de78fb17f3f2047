#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Finds and loads external module libraries. A ProgID is only a key: it is compared
// with the ProgIDs that manifest files (*.module) in fixed folders declare, and is
// never made into a path. A manifest names its library by an absolute path.
namespace platform {

struct ModuleManifest {
    QString progid;
    QString library;   // absolute path of the shared library
};

// Reads a manifest's text: "progid=" and "library=" lines, blank lines and lines
// starting with '#' ignored. None when a key is missing or repeated, a line is not
// a key and value, or the library path is not absolute.
std::optional<ModuleManifest> parse_module_manifest(const QByteArray& text);

// The folders searched, first match wins: the user's data folder's "modules", then
// the system-wide ones.
QStringList module_folders();

// The manifest declaring progid (ASCII case ignored, every other character exact) in
// the *.module files directly inside folders, in folder order, then file-name order.
std::optional<ModuleManifest> find_module_manifest(const QString& progid,
                                                   const QStringList& folders);

// Loads the library at an absolute path and resolves symbol; nullptr with *error
// set to the reason for the user when the path is not absolute, no file is there,
// the loader refuses the file or the symbol is missing. The path is walked as every
// name the program opens (walk_path: another user's link in a shared folder is not
// followed), and the library is loaded only when the user or root owns it and every
// folder and link on its way, and no one else may write it or those folders (a sticky
// folder aside, whose entries only their owners may replace); the folders its RUNPATH
// and RPATH name for its own libraries, and those LD_LIBRARY_PATH names once the loader
// would look for a bare name, pass the same rule, and no one else may write the named
// folder itself, sticky or not. Every library it needs is walked where the loader will
// take it from, under the same rule, down their own needs and folders: a path as named,
// a bare name in each of those folders that holds it (one the loader already holds, or
// finds in none of them, in the system's folders, is not walked); a relative path with a
// slash, which the loader looks for from the current folder, is refused, and so is a
// library whose code the loader changes as it maps it (text relocations). Else the
// reason names what is not, and who else may change it. The loader is given the path the
// walk reached, spelled as it was never given it, so that it opens the file there rather
// than give a library it holds by that name, and $ORIGIN is the folder walked; what it
// mapped is then checked to hold the walked file's code (mapped_from_file). Where it does
// not, or that cannot be checked, the library is let go, and the reason says that its
// start-up code ran and whether the loader unloaded it.
void* load_module_symbol(const QString& library, const char* symbol, QString* error);

}   // namespace platform
