#include "platform/elf_search_path.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char native_order =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
// A dynamic section holds a few dozen entries; a string of it, a few folders.
constexpr std::uint64_t dynamic_entries_max = 4096;
constexpr std::uint64_t string_bytes_max = 64 * 1024;

// The file's bytes [offset, offset + count) where the segments put them in memory.
struct FileSpan {
    std::uint64_t offset = 0, count = 0;
};

}   // namespace

std::optional<std::vector<SearchList>> library_search_lists(int fd, std::uint64_t size)
{
    std::optional<LibraryNames> names = library_names(fd, size);
    if (!names) return std::nullopt;
    return std::move(names->lists);
}

std::optional<LibraryNames> library_names(int fd, std::uint64_t size)
{
    const auto read_at = [fd, size](void* to, std::uint64_t count, std::uint64_t offset) {
        return offset <= size && count <= size - offset
               && ::pread(fd, to, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    };
    ElfW(Ehdr) head{};
    if (!read_at(&head, sizeof head, 0) || std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0
        || head.e_ident[EI_CLASS] != native_class || head.e_ident[EI_DATA] != native_order)
        return LibraryNames{};
    if (head.e_phentsize != sizeof(ElfW(Phdr))) return std::nullopt;
    std::vector<ElfW(Phdr)> segments(head.e_phnum);
    if (!read_at(segments.data(), segments.size() * sizeof(ElfW(Phdr)), head.e_phoff))
        return std::nullopt;
    // The loader reads from memory: what an address holds comes from the segment that
    // maps the file there, as far as that segment's bytes of the file go.
    const auto from_file = [&segments, size](std::uint64_t address) -> std::optional<FileSpan> {
        for (const ElfW(Phdr) & s : segments) {
            if (s.p_type != PT_LOAD || s.p_offset > size || s.p_filesz > size - s.p_offset)
                continue;
            if (address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                return FileSpan{s.p_offset + (address - s.p_vaddr),
                                s.p_filesz - (address - s.p_vaddr)};
        }
        return std::nullopt;
    };
    const ElfW(Phdr)* dynamic = nullptr;
    for (const ElfW(Phdr) & s : segments)
        if (s.p_type == PT_DYNAMIC) dynamic = &s;   // the loader takes the last
    if (!dynamic) return LibraryNames{};
    const std::optional<FileSpan> span = from_file(dynamic->p_vaddr);
    if (!span) return std::nullopt;
    const std::uint64_t count = std::min(span->count / sizeof(ElfW(Dyn)), dynamic_entries_max);
    std::vector<ElfW(Dyn)> entries(count);
    if (!read_at(entries.data(), count * sizeof(ElfW(Dyn)), span->offset)) return std::nullopt;
    const auto end = std::find_if(entries.begin(), entries.end(),
                                  [](const ElfW(Dyn) & d) { return d.d_tag == DT_NULL; });
    // Past the file's bytes the segment's memory is zeros, which end the section there.
    if (end == entries.end() && count == dynamic_entries_max) return std::nullopt;
    std::optional<std::uint64_t> strings, runpath, rpath;
    std::vector<std::uint64_t> needed;
    for (auto d = entries.begin(); d != end; ++d) {   // a later entry of a tag wins, as there
        if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
        if (d->d_tag == DT_RUNPATH) runpath = d->d_un.d_val;
        if (d->d_tag == DT_RPATH) rpath = d->d_un.d_val;
        if (d->d_tag == DT_NEEDED) needed.push_back(d->d_un.d_val);
    }
    const auto string_at = [&](std::uint64_t at) -> std::optional<std::string> {
        if (!strings) return std::nullopt;
        const std::optional<FileSpan> text = from_file(*strings + at);
        if (!text) return std::nullopt;
        std::string bytes(std::min(text->count, string_bytes_max), '\0');
        if (!read_at(bytes.data(), bytes.size(), text->offset)) return std::nullopt;
        const std::size_t nul = bytes.find('\0');
        if (nul == std::string::npos) return std::nullopt;
        bytes.resize(nul);
        return bytes;
    };
    LibraryNames names;
    for (const auto& [tag, at] : {std::pair{"RUNPATH", runpath}, std::pair{"RPATH", rpath}}) {
        if (!at) continue;
        std::optional<std::string> text = string_at(*at);
        if (!text) return std::nullopt;
        names.lists.push_back({tag, std::move(*text)});
    }
    for (const std::uint64_t at : needed) {
        std::optional<std::string> name = string_at(at);
        if (!name) return std::nullopt;
        names.needed.push_back(std::move(*name));
    }
    return names;
}

std::optional<std::string> expand_origin(const std::string& entry, const std::string& origin)
{
    std::string out;
    for (std::size_t i = 0; i < entry.size();) {
        if (entry[i] != '$') {
            out += entry[i++];
            continue;
        }
        const std::string_view rest = std::string_view(entry).substr(i + 1);
        if (rest.starts_with("{ORIGIN}")) {
            out += origin;
            i += 1 + 8;
            continue;
        }
        // As the loader reads a bare name: it ends where a letter, digit or '_' does not follow.
        const auto name_char = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        };
        if (rest.starts_with("ORIGIN") && (rest.size() == 6 || !name_char(rest[6]))) {
            out += origin;
            i += 1 + 6;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

}   // namespace platform
