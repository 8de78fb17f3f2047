#pragma once

#include "platform/file_names.h"

#include <QString>

namespace shell {

// The file an editor window holds: its full path, or none for a text without a file.
// The shared last folder is only where a file dialog starts; a window reads and
// writes its own file wherever another window's dialog has moved that folder since.
struct SourceFile {
    QString path;

    // No file; a name ending in "UNTITLED" counts as none too, as it always has.
    bool untitled() const { return path.isEmpty() || path.endsWith(QLatin1String("UNTITLED")); }
    // The file name, with its extension and without its folder; "UNTITLED" for none.
    QString name() const
    {
        return path.isEmpty() ? QStringLiteral("UNTITLED") : platform::name_of(path);
    }
    // The folder, ending in "/"; empty for none.
    QString folder() const { return platform::folder_of(path); }
};

}   // namespace shell
