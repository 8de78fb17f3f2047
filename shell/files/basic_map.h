#pragma once

#include "platform/path_walk.h"

#include <string>
#include <vector>

// The BASIC statement map: the start address of each compiled BASIC statement
// with its BASIC line number, read from the listing of the compiler's output.
namespace shell {

struct BasicMap {
    std::vector<int> basic_map_addrs;   // ascending Z80 addresses
    std::vector<int> basic_map_lines;   // BASIC line (1-based) starting at each address
    bool basic_map_valid = false;       // built, and its source is the one open for editing
    std::string program_file;           // the program it was built for
    std::string refusal;                // why a listing that is there was not read

    int basic_map_count() const { return static_cast<int>(basic_map_addrs.size()); }
    // The entry whose address is `pc`, or -1.
    int entry_at(int pc) const;
};

// Builds the map of the program at `program_file` ("<base>.obj" or "<base>.hex",
// extension in lower case) from "<base>.lst", when "<base>.bas" and
// "<base>.asm" exist beside it. `open_bas_path` is the BASIC source the editor
// has open (the "Auto Start Bas File" setting); the map is valid when it names
// "<base>.bas" in any letter case. Anything missing gives an empty map; so does a
// listing refused by its bound or as no regular file, with `refusal` saying why.
// With `listing` (the listing a build command wrote beside the image it loads) that file
// is read where the command wrote it, and only while it is that file.
BasicMap build_basic_map(const std::string& program_file, const std::string& open_bas_path,
                         const platform::WrittenAt* listing = nullptr);

}   // namespace shell
