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

// Reads `count` bytes at `offset` of the file open as `fd`, `size` bytes long: false where
// they lie outside it or cannot be read.
bool read_at(int fd, std::uint64_t size, void* to, std::uint64_t count, std::uint64_t offset)
{
    return offset <= size && count <= size - offset
           && ::pread(fd, to, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

// The program headers of the ELF file open as `fd`; an empty list for a file that is no ELF
// file of this machine's class and byte order, which the loader refuses in its own words;
// none where they cannot be read.
std::optional<std::vector<ElfW(Phdr)>> program_headers(int fd, std::uint64_t size)
{
    ElfW(Ehdr) head{};
    if (!read_at(fd, size, &head, sizeof head, 0) || std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0
        || head.e_ident[EI_CLASS] != native_class || head.e_ident[EI_DATA] != native_order)
        return std::vector<ElfW(Phdr)>{};
    if (head.e_phentsize != sizeof(ElfW(Phdr))) return std::nullopt;
    std::vector<ElfW(Phdr)> segments(head.e_phnum);
    if (!read_at(fd, size, segments.data(), segments.size() * sizeof(ElfW(Phdr)), head.e_phoff))
        return std::nullopt;
    return segments;
}

}   // namespace

std::optional<LibraryNames> library_names(int fd, std::uint64_t size)
{
    const auto read = [fd, size](void* to, std::uint64_t count, std::uint64_t offset) {
        return read_at(fd, size, to, count, offset);
    };
    const std::optional<std::vector<ElfW(Phdr)>> headers = program_headers(fd, size);
    if (!headers) return std::nullopt;
    const std::vector<ElfW(Phdr)>& segments = *headers;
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
    if (!read(entries.data(), count * sizeof(ElfW(Dyn)), span->offset)) return std::nullopt;
    const auto end = std::find_if(entries.begin(), entries.end(),
                                  [](const ElfW(Dyn) & d) { return d.d_tag == DT_NULL; });
    // Past the file's bytes the segment's memory is zeros, which end the section there.
    if (end == entries.end() && count == dynamic_entries_max) return std::nullopt;
    std::optional<std::uint64_t> strings, runpath, rpath;
    std::vector<std::uint64_t> needed;
    LibraryNames names;
    for (auto d = entries.begin(); d != end; ++d) {   // a later entry of a tag wins, as there
        if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
        if (d->d_tag == DT_RUNPATH) runpath = d->d_un.d_val;
        if (d->d_tag == DT_RPATH) rpath = d->d_un.d_val;
        if (d->d_tag == DT_NEEDED) needed.push_back(d->d_un.d_val);
        if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL) != 0))
            names.text_relocations = true;
    }
    const auto string_at = [&](std::uint64_t at) -> std::optional<std::string> {
        if (!strings) return std::nullopt;
        const std::optional<FileSpan> text = from_file(*strings + at);
        if (!text) return std::nullopt;
        std::string bytes(std::min(text->count, string_bytes_max), '\0');
        if (!read(bytes.data(), bytes.size(), text->offset)) return std::nullopt;
        const std::size_t nul = bytes.find('\0');
        if (nul == std::string::npos) return std::nullopt;
        bytes.resize(nul);
        return bytes;
    };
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

std::optional<bool> mapped_from_file(std::uintptr_t base, const ElfW(Phdr) * headers,
                                     std::size_t count, int fd, std::uint64_t size)
{
    const std::optional<std::vector<ElfW(Phdr)>> segments = program_headers(fd, size);
    if (!segments) return std::nullopt;
    if (segments->size() != count
        || std::memcmp(segments->data(), headers, count * sizeof(ElfW(Phdr))) != 0)
        return false;
    std::vector<char> buffer(64 * 1024);
    for (const ElfW(Phdr) & s : *segments) {
        // The loader writes into a writable segment (relocations, then the library's own
        // data); one that cannot be read is not read here either.
        if (s.p_type != PT_LOAD || (s.p_flags & PF_W) != 0 || (s.p_flags & PF_R) == 0) continue;
        if (s.p_offset > size || s.p_filesz > size - s.p_offset) return false;
        const char* mapped = reinterpret_cast<const char*>(base + s.p_vaddr);
        for (std::uint64_t done = 0; done < s.p_filesz;) {
            const std::uint64_t part = std::min<std::uint64_t>(buffer.size(), s.p_filesz - done);
            if (!read_at(fd, size, buffer.data(), part, s.p_offset + done)) return std::nullopt;
            if (std::memcmp(buffer.data(), mapped + done, part) != 0) return false;
            done += part;
        }
    }
    return true;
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
