#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <link.h>

// The libraries a shared library tells the system's loader to map with it, and the folders
// to look for them in, read from the library's bytes as the loader reads them; and whether
// what the loader mapped holds those bytes.
namespace platform {

// One of a library's lists of folders, as written: "RUNPATH" or "RPATH", and its text,
// the entries joined by ':'.
struct SearchList {
    const char* tag;
    std::string entries;
};

// What a library names for the loader, read from the ELF file open as `fd`, `size` bytes
// long, where the loader finds it: the dynamic section and its strings at the addresses
// its segments put them in memory, read from the file within the segments' bytes.
struct LibraryNames {
    // Its RUNPATH and RPATH, in that order, each where it has one.
    std::vector<SearchList> lists;
    // The libraries it needs (DT_NEEDED), in the order the loader takes them.
    std::vector<std::string> needed;
    // It asks the loader to write into segments that are not writable (DT_TEXTREL, or
    // DF_TEXTREL among its flags): what is mapped there then differs from its file.
    bool text_relocations = false;
};

// Empty for a file of another class or byte order than this machine's, which the loader
// refuses in its own words, and for one with no dynamic section. None when the dynamic
// section or a string of it lies outside the file, runs on past a bound, or cannot be read.
std::optional<LibraryNames> library_names(int fd, std::uint64_t size);

// `entry` of a list with $ORIGIN and ${ORIGIN} made `origin`, the folder of the library,
// as the loader makes them; none when another name the loader expands itself ($LIB,
// $PLATFORM or an unknown one) is left.
std::optional<std::string> expand_origin(const std::string& entry, const std::string& origin);

// Whether the library the loader mapped at `base`, whose program headers in memory are
// `headers` (`count` of them), holds the bytes of the ELF file open as `fd`, `size` bytes
// long: its program headers are the file's, and every readable segment that is not
// writable (its code, its constants, its dynamic strings) holds the file's bytes of it,
// byte for byte. None when the file cannot be read.
std::optional<bool> mapped_from_file(std::uintptr_t base, const ElfW(Phdr) * headers,
                                     std::size_t count, int fd, std::uint64_t size);

}   // namespace platform
