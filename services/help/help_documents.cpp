#include "services/help/help_documents.h"

#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"

#include <QFile>
#include <array>

namespace services {
namespace {

constexpr std::array<HelpDocumentFile, 3> documents = {{
    {DocKind::topics, "Help Topics", "helptopics.txt"},
    {DocKind::reference, "BASIC Compiler Reference Manual", "basiccompilerreferencemanual.txt"},
    {DocKind::modules, "External Modules Manual", "externalmodulesmanual.txt"},
}};

}   // namespace

const HelpDocumentFile& help_document_file(DocKind kind)
{
    for (const HelpDocumentFile& d : documents)
        if (d.kind == kind) return d;
    return documents.front();
}

std::string shipped_help_text(DocKind kind)
{
    QFile file(":/help/" + QString::fromLatin1(help_document_file(kind).file_name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

shell::Result<std::string> read_help_document(const std::string& data_folder, DocKind kind)
{
    const std::string file_name(help_document_file(kind).file_name);
    const std::string pattern = data_folder + "*" + file_name;
    std::string found = shell::find_file(pattern);
    if (found.empty()) {
        const std::string shipped = shipped_help_text(kind);
        if (!shipped.empty() && shell::write_file_bytes(data_folder + file_name, shipped))
            found = shell::find_file(pattern);
    }
    if (found.empty()) {
        return shell::Result<std::string>::fail("The help file " + file_name
                                                    + " is missing from the folder " + data_folder
                                                    + " and could not be put there.",
                                                platform::MsgStyle::error, shell::MsgKind::box);
    }
    shell::Result<std::string> read = shell::read_file_bytes(data_folder + found);
    if (!read) {
        return shell::Result<std::string>::fail(
            "Can not read the help file " + found + " in the folder " + data_folder + ".",
            platform::MsgStyle::error, shell::MsgKind::box);
    }
    return read;
}

}   // namespace services
