#pragma once

#include "asm/assembler.h"
#include "platform/path_walk.h"

#include <filesystem>
#include <string>

namespace corvantis_test {

// An assembly of folder/name as a command makes one: the folder reached by one walk
// and held open, the source read and the outputs written within it. A folder that
// cannot be reached counts as a source that cannot be read.
inline int assemble_in_folder(const std::filesystem::path& folder, const std::string& name,
                              int& mode, const assembler::AssembleOptions& options,
                              const assembler::Progress& progress, assembler::Assembly& result,
                              const assembler::KeptFiles& kept = {})
{
    const platform::ReachedFolder at = platform::reach(folder, platform::LastPart::folder);
    if (!at) {
        result = assembler::Assembly{};
        result.error_count = mode = 1;
        result.file_messages.push_back("The file " + (folder / name).string()
                                       + " could not be read.");
        return 1;
    }
    return assembler::assemble_file(at, name, mode, options, progress, result, kept);
}

}   // namespace corvantis_test
