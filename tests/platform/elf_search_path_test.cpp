#include "platform/elf_search_path.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace {

using platform::expand_origin;
using platform::library_names;

constexpr ElfW(Addr) base = 0x10000;
using Change = std::function<void(ElfW(Ehdr)&, ElfW(Phdr) & load, ElfW(Phdr) & dynamic)>;

// A library's bytes: the header, a PT_LOAD that maps the whole file at `base`, a
// PT_DYNAMIC over the entries (DT_STRTAB, `entries`, DT_NULL), then `strings`.
std::string library_bytes(const std::vector<ElfW(Dyn)>& entries, const std::string& strings,
                          const Change& change)
{
    const std::size_t phoff = sizeof(ElfW(Ehdr));
    const std::size_t dynamic_at = phoff + 2 * sizeof(ElfW(Phdr));
    std::vector<ElfW(Dyn)> all;
    all.push_back({});
    all.insert(all.end(), entries.begin(), entries.end());
    all.push_back({DT_NULL, {0}});
    const std::size_t strings_at = dynamic_at + all.size() * sizeof(ElfW(Dyn));
    all.front().d_tag = DT_STRTAB;
    all.front().d_un.d_ptr = base + strings_at;
    const std::size_t size = strings_at + strings.size();
    ElfW(Ehdr) head{};
    std::memcpy(head.e_ident, ELFMAG, SELFMAG);
    head.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    head.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    head.e_ident[EI_VERSION] = EV_CURRENT;
    head.e_type = ET_DYN;
    head.e_phoff = phoff;
    head.e_phentsize = sizeof(ElfW(Phdr));
    head.e_phnum = 2;
    ElfW(Phdr) load{};
    load.p_type = PT_LOAD;
    load.p_vaddr = base;
    load.p_filesz = load.p_memsz = size;
    ElfW(Phdr) dynamic{};
    dynamic.p_type = PT_DYNAMIC;
    dynamic.p_offset = dynamic_at;
    dynamic.p_vaddr = base + dynamic_at;
    dynamic.p_filesz = dynamic.p_memsz = all.size() * sizeof(ElfW(Dyn));
    if (change) change(head, load, dynamic);
    std::string out(size, '\0');
    std::memcpy(out.data(), &head, sizeof head);
    std::memcpy(out.data() + phoff, &load, sizeof load);
    std::memcpy(out.data() + phoff + sizeof load, &dynamic, sizeof dynamic);
    std::memcpy(out.data() + dynamic_at, all.data(), all.size() * sizeof(ElfW(Dyn)));
    std::memcpy(out.data() + strings_at, strings.data(), strings.size());
    return out;
}

using Lists = std::vector<std::pair<std::string, std::string>>;

// A file of `bytes`, removed from its folder, open; -1 where it cannot be made.
int file_of(const std::string& bytes)
{
    char name[] = "/tmp/elf_search_path_test-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::unlink(name);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<Lists> lists_of(const std::string& bytes)
{
    const int fd = file_of(bytes);
    if (fd < 0) return Lists{{"the file could not be made", ""}};
    const auto names = library_names(fd, bytes.size());
    ::close(fd);
    if (!names) return std::nullopt;
    Lists out;
    for (const platform::SearchList& l : names->lists) out.emplace_back(l.tag, l.entries);
    return out;
}

// The folders are read as the system's loader finds them: the dynamic section at the
// address its segment maps, the last entry of a tag, none after DT_NULL; a file of
// another kind gives none to check (the loader refuses it itself), and one whose
// section or strings lie outside it cannot be read.
TEST(ElfSearchPath, TheListsAreReadWhereTheLoaderFindsThem)
{
    const std::string strings("\0/r\0/u:$ORIGIN/lib\0", 19);
    const ElfW(Xword) rpath_at = 1, runpath_at = 4;
    struct Row {
        const char* what;
        std::vector<ElfW(Dyn)> entries;
        Change change;
        std::optional<Lists> expected;   // none: it cannot be read
    };
    const Row rows[] = {
        {"a RUNPATH", {{DT_RUNPATH, {runpath_at}}}, {}, Lists{{"RUNPATH", "/u:$ORIGIN/lib"}}},
        {"an RPATH", {{DT_RPATH, {rpath_at}}}, {}, Lists{{"RPATH", "/r"}}},
        {"both",
         {{DT_RPATH, {rpath_at}}, {DT_RUNPATH, {runpath_at}}},
         {},
         Lists{{"RUNPATH", "/u:$ORIGIN/lib"}, {"RPATH", "/r"}}},
        {"neither", {}, {}, Lists{}},
        {"the later of two RUNPATHs",
         {{DT_RUNPATH, {rpath_at}}, {DT_RUNPATH, {runpath_at}}},
         {},
         Lists{{"RUNPATH", "/u:$ORIGIN/lib"}}},
        {"a RUNPATH after the section's end",
         {{DT_NULL, {0}}, {DT_RUNPATH, {runpath_at}}},
         {},
         Lists{}},
        {"the section where its segment maps it, not at its file offset",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr)&, ElfW(Phdr)&, ElfW(Phdr) & d) { d.p_offset = 0; },
         Lists{{"RUNPATH", "/u:$ORIGIN/lib"}}},
        {"a string past the file's end", {{DT_RUNPATH, {1000}}}, {}, std::nullopt},
        {"a string its segment ends within",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr)&, ElfW(Phdr) & l, ElfW(Phdr)&) { l.p_filesz = l.p_memsz -= 1; },
         std::nullopt},
        {"no string table where the section is read from",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr)&, ElfW(Phdr)&, ElfW(Phdr) & d) { d.p_vaddr += sizeof(ElfW(Dyn)); },
         std::nullopt},
        {"a section no segment maps from the file",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr)&, ElfW(Phdr) & l, ElfW(Phdr) & d) { d.p_vaddr = l.p_vaddr + l.p_filesz; },
         std::nullopt},
        {"a segment that runs past the file's end",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr)&, ElfW(Phdr) & l, ElfW(Phdr)&) { l.p_filesz += 4096; },
         std::nullopt},
        {"program headers past the file's end",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr) & h, ElfW(Phdr)&, ElfW(Phdr)&) { h.e_phoff = 4096; },
         std::nullopt},
        {"program headers of another size",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr) & h, ElfW(Phdr)&, ElfW(Phdr)&) { h.e_phentsize = 1; },
         std::nullopt},
        {"another class",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr) & h, ElfW(Phdr)&, ElfW(Phdr)&) {
             h.e_ident[EI_CLASS] = h.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
         },
         Lists{}},
        {"another byte order",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr) & h, ElfW(Phdr)&, ElfW(Phdr)&) {
             h.e_ident[EI_DATA] = h.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
         },
         Lists{}},
        {"no ELF file",
         {{DT_RUNPATH, {runpath_at}}},
         [](ElfW(Ehdr) & h, ElfW(Phdr)&, ElfW(Phdr)&) { h.e_ident[EI_MAG1] = 'X'; },
         Lists{}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(lists_of(library_bytes(r.entries, strings, r.change)), r.expected);
    }
    SCOPED_TRACE("a file shorter than its header");
    EXPECT_EQ(lists_of(std::string(ELFMAG)), Lists{});
}

// What the library needs, read from the same section: every DT_NEEDED in the order the
// loader takes them, none after DT_NULL; a name outside the file cannot be read.
TEST(ElfSearchPath, TheNeededLibrariesAreReadInTheLoadersOrder)
{
    const std::string strings("\0libb.so\0dd/liba.so\0", 21);
    const ElfW(Xword) b_at = 1, a_at = 9;
    struct Row {
        const char* what;
        std::vector<ElfW(Dyn)> entries;
        std::optional<std::vector<std::string>> expected;   // none: it cannot be read
    };
    const Row rows[] = {
        {"two, in the section's order",
         {{DT_NEEDED, {a_at}}, {DT_RUNPATH, {b_at}}, {DT_NEEDED, {b_at}}},
         std::vector<std::string>{"dd/liba.so", "libb.so"}},
        {"none", {{DT_RUNPATH, {b_at}}}, std::vector<std::string>{}},
        {"one after the section's end",
         {{DT_NEEDED, {b_at}}, {DT_NULL, {0}}, {DT_NEEDED, {a_at}}},
         std::vector<std::string>{"libb.so"}},
        {"a name past the file's end", {{DT_NEEDED, {1000}}}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bytes = library_bytes(r.entries, strings, {});
        const int fd = file_of(bytes);
        ASSERT_GE(fd, 0);
        const std::optional<platform::LibraryNames> names = library_names(fd, bytes.size());
        ::close(fd);
        EXPECT_EQ(names ? std::optional(names->needed) : std::nullopt, r.expected);
    }
}

// A library asks the loader to write into its segments that are not writable by either
// entry the loader reads for it, before the section's end: then what the loader maps
// there is not its file's bytes.
TEST(ElfSearchPath, TextRelocationsAreSeenByEitherEntry)
{
    struct Row {
        const char* what;
        std::vector<ElfW(Dyn)> entries;
        bool expected;
    };
    const Row rows[] = {
        {"DT_TEXTREL", {{DT_TEXTREL, {0}}}, true},
        {"DF_TEXTREL among the flags", {{DT_FLAGS, {DF_BIND_NOW | DF_TEXTREL}}}, true},
        {"other flags", {{DT_FLAGS, {DF_BIND_NOW}}}, false},
        {"neither", {{DT_NEEDED, {1}}}, false},
        {"DT_TEXTREL after the section's end", {{DT_NULL, {0}}, {DT_TEXTREL, {0}}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bytes = library_bytes(r.entries, std::string("\0lib.so\0", 8), {});
        const int fd = file_of(bytes);
        ASSERT_GE(fd, 0);
        const std::optional<platform::LibraryNames> names = library_names(fd, bytes.size());
        ::close(fd);
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(names->text_relocations, r.expected);
    }
}

// What the loader mapped holds the file's bytes when its program headers are the file's
// and every readable segment it does not write holds the file's bytes; a byte changed in
// such a segment, or headers of another file, is another file, and a writable segment is
// not looked at (the loader and the library write there).
TEST(ElfSearchPath, AMappedLibraryHoldsItsFilesBytesInItsSegmentsTheLoaderDoesNotWrite)
{
    const std::string file =
        library_bytes({{DT_NEEDED, {1}}}, std::string("\0lib.so\0", 8),
                      [](ElfW(Ehdr)&, ElfW(Phdr) & l, ElfW(Phdr)&) { l.p_flags = PF_R | PF_X; });
    const auto headers_of = [](const std::string& image) {
        ElfW(Ehdr) head{};
        std::memcpy(&head, image.data(), sizeof head);
        std::vector<ElfW(Phdr)> headers(head.e_phnum);
        std::memcpy(headers.data(), image.data() + head.e_phoff,
                    headers.size() * sizeof(ElfW(Phdr)));
        return headers;
    };
    // The image as the loader would map it: the one segment at `base`, its headers in it.
    struct Row {
        const char* what;
        std::function<void(std::string& image, std::vector<ElfW(Phdr)>& headers)> change;
        std::uint64_t file_size;   // what the file is said to hold
        std::optional<bool> expected;
    };
    const std::size_t last = file.size() - 1;
    const Row rows[] = {
        {"the file's bytes", {}, file.size(), true},
        {"a byte of its segment changed", [last](std::string& i, auto&) { i[last] ^= 1; },
         file.size(), false},
        {"a header more", [](auto&, std::vector<ElfW(Phdr)>& h) { h.push_back(h.back()); },
         file.size(), false},
        {"a file shorter than its segment", {}, file.size() - 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string image = file;
        std::vector<ElfW(Phdr)> headers = headers_of(image);
        if (r.change) r.change(image, headers);
        const int fd = file_of(file);
        ASSERT_GE(fd, 0);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(image.data()) - base;
        EXPECT_EQ(platform::mapped_from_file(at, headers.data(), headers.size(), fd, r.file_size),
                  r.expected);
        ::close(fd);
    }
    SCOPED_TRACE("a writable segment changed, the headers the file's");
    const std::string writable =
        library_bytes({{DT_NEEDED, {1}}}, std::string("\0lib.so\0", 8),
                      [](ElfW(Ehdr)&, ElfW(Phdr) & l, ElfW(Phdr)&) { l.p_flags = PF_R | PF_W; });
    std::string image = writable;
    image[writable.size() - 1] ^= 1;
    const std::vector<ElfW(Phdr)> headers = headers_of(writable);
    const int fd = file_of(writable);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::mapped_from_file(reinterpret_cast<std::uintptr_t>(image.data()) - base,
                                         headers.data(), headers.size(), fd, writable.size()),
              true);
    ::close(fd);
}

// $ORIGIN and ${ORIGIN} anywhere in an entry are the library's folder; a name the loader
// reads as another ($ORIGINAL, $ORIGIN_2) or one whose value only it knows is not made.
TEST(ElfSearchPath, OriginIsTheLibrarysFolderAndNoOtherNameIsMade)
{
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"$ORIGIN", "/o/f"},
        {"${ORIGIN}/lib", "/o/f/lib"},
        {"$ORIGIN/../lib:", "/o/f/../lib:"},
        {"/a/$ORIGIN-x", "/a//o/f-x"},
        {"/plain", "/plain"},
        {"", ""},
        {"$ORIGINAL", std::nullopt},
        {"$ORIGIN_2", std::nullopt},
        {"${ORIGIN", std::nullopt},
        {"$LIB", std::nullopt},
        {"/usr/${PLATFORM}", std::nullopt},
        {"/a$", std::nullopt},
    };
    for (const auto& [entry, expected] : rows) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(expand_origin(entry, "/o/f"), expected);
    }
}

}   // namespace
