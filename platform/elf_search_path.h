#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The libraries a shared library tells the system's loader to map with it, and the folders
// to look for them in, read from the library's bytes as the loader reads them.
namespace platform {

// One of a library's lists of folders, as written: "RUNPATH" or "RPATH", and its text,
// the entries joined by ':'.
struct SearchList {
    const char* tag;
    std::string entries;
};

// The RUNPATH and RPATH of the ELF file open as `fd`, `size` bytes long, found where the
// loader finds them: the dynamic section and its strings at the addresses its segments
// put them in memory, read from the file within the segments' bytes. Empty for a file
// of another class or byte order than this machine's, which the loader refuses in its
// own words, and for one with no dynamic section. None when the dynamic section or a
// string of it lies outside the file, runs on past a bound, or cannot be read.
std::optional<std::vector<SearchList>> library_search_lists(int fd, std::uint64_t size);

// What a library names for the loader: its lists of folders (library_search_lists) and
// the libraries it needs (DT_NEEDED), in the order the loader takes them.
struct LibraryNames {
    std::vector<SearchList> lists;
    std::vector<std::string> needed;
};

// The same read, the needed libraries' names too; none where a name cannot be read.
std::optional<LibraryNames> library_names(int fd, std::uint64_t size);

// `entry` of a list with $ORIGIN and ${ORIGIN} made `origin`, the folder of the library,
// as the loader makes them; none when another name the loader expands itself ($LIB,
// $PLATFORM or an unknown one) is left.
std::optional<std::string> expand_origin(const std::string& entry, const std::string& origin);

}   // namespace platform
