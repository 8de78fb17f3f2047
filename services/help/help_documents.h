#pragma once

#include "shell/result.h"

#include <string>
#include <string_view>

// The three help documents the program ships, and where the viewer reads them:
// the user's data folder, which receives the shipped copy of a document it lacks.
namespace services {

// Which document the viewer holds; the numbers are those the window keeps.
enum class DocKind { none = 0, topics = 1, reference = 2, modules = 3 };

struct HelpDocumentFile {
    DocKind kind;
    std::string_view caption;     // the viewer's caption while it shows the document
    std::string_view file_name;   // the name in the data folder, exactly
};

// The most a manual may hold: the largest shipped one is 40 KB, and the viewer reads
// and lays out the whole text at every opening.
inline constexpr long long help_file_limit = 4 * 1024 * 1024;

// One of the three documents (not DocKind::none).
const HelpDocumentFile& help_document_file(DocKind kind);

// The copy built into the program.
std::string shipped_help_text(DocKind kind);

// The document's text: the file of data_folder (ending in "/") of exactly the
// document's file name; no other file is read or written. When there is none, the shipped copy is
// written there first. A file there that is byte for byte a text an earlier build
// shipped is replaced by the present one; any other file (one the user edited) is
// never replaced. When the shipped copy cannot be written, it is the value all the
// same, with a message naming the file and the folder. A file that is there but
// cannot be read, or holds more than `help_file_limit` bytes (it is not read), is
// refused with a message naming it and the folder.
shell::Result<std::string> read_help_document(const std::string& data_folder, DocKind kind);

// Whether `text` is byte for byte a text of the document that a build of the program
// shipped, the present one included.
bool was_shipped(DocKind kind, std::string_view text);
// The same by the text's SHA-256, in lower-case hexadecimal.
bool was_shipped_digest(DocKind kind, std::string_view sha256);

}   // namespace services
