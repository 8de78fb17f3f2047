/*
 * Loads program images into the machine's memory and saves memory back out, with the size reports
 * shown for both. A load goes through load_program_file, which picks Intel HEX or raw by the
 * file's name. A raw image is checked by read_raw_image and copied at an offset, and a HEX image
 * is copied from address 0. Either kind is read by its path, or by its name within the folder a
 * build command reached. A save writes memory up to its last non-zero byte through the caller's
 * ChosenNameWrite. `program` changes only after a load or write has succeeded.
 */
#include "shell/files/program_images.h"

#include "platform/file_names.h"
#include "shell/files/file_access.h"
#include "shell/files/intel_hex.h"

#include <algorithm>
#include <charconv>

namespace shell {
namespace {

// Compares the last four characters, lower-cased, with `ext`, so every caller passes a
// four-character extension; a name shorter than four characters never matches.
bool ends_with_lower(const std::string& name, const char* ext)
{
    return name.size() >= 4 && lower_case(name.substr(name.size() - 4)) == ext;
}

Result<int> notice_fail(const char* text, platform::MsgStyle s)
{
    return Result<int>::fail(text, s, MsgKind::notice);
}

Result<std::string> image_fail(const char* text, platform::MsgStyle s)
{
    return Result<std::string>::fail(text, s, MsgKind::notice);
}

// read_raw_image has already refused an image whose end would pass 0x10000, such as 0x100 bytes at
// offset 0xFF80, so the copy below stays within that range.
Result<int> load_raw(core::Machine& machine, LoadedProgram& program, const std::string& path,
                     int offset, const platform::WrittenAt* written)
{
    const Result<std::string> bytes = read_raw_image(path, offset, written);
    // A failure passes the read's message, style and kind on unchanged, and leaves memory and
    // `program` untouched.
    if (!bytes) return Result<int>::fail(bytes.message, bytes.style, bytes.kind);
    const std::string& data = *bytes.value;
    std::copy(data.begin(), data.end(), machine.memory.begin() + offset);
    program.program_size = static_cast<int>(data.size());
    program.program_file = path;
    return Result<int>::ok(program.program_size, size_report(program.program_size, false));
}

Result<int> load_hex(core::Machine& machine, LoadedProgram& program, const std::string& path,
                     const platform::WrittenAt* written)
{
    // A placeholder only: both branches below overwrite it before it is tested.
    Result<HexImage> read = Result<HexImage>::fail("", platform::MsgStyle::error, MsgKind::box);
    if (written) {
        // A build's image is read by its name within the folder the build reached, capped at
        // program_file_bound, and then parsed; otherwise load_intel_hex reads the file by its
        // path.
        const Result<std::string> text =
            read_written_bytes(*written, platform::name_of(path), path, program_file_bound);
        read = text ? read_intel_hex(*text.value)
                    : Result<HexImage>::fail(text.message, text.style, text.kind);
    } else {
        read = load_intel_hex(path);
    }
    if (!read) return Result<int>::fail(read.message, read.style, read.kind);
    const int n = read.value->size;
    // The image's `size` bytes go to memory from address 0, whatever addresses the records gave.
    std::copy_n(read.value->hex_image.begin(), n, machine.memory.begin());
    program.program_size = n;
    program.program_file = path;
    return Result<int>::ok(n, size_report(n, false));
}

}   // namespace

Result<std::string> read_raw_image(const std::string& path, int offset,
                                   const platform::WrittenAt* written)
{
    // No more than the memory holds is ever read; the size is the open file's.
    constexpr std::int64_t memory_size = 0x10000;
    // Either read is capped at 64K, so an oversized file ends as too_large rather than being read
    // whole.
    platform::FileRead r = written ? platform::read_written(written->at, platform::name_of(path),
                                                            written->file, memory_size)
                                   : platform::read_regular_file(path, memory_size);
    // This is tested before read_outcome so that the user sees this 64K text, not the generic one.
    if (r.end == platform::FileReadEnd::too_large)
        return image_fail("The size of the selected file is greater than 64K.",
                          platform::MsgStyle::information);
    Result<platform::FileRead> read =
        read_outcome(std::move(r), path, {memory_size, "an image", "loaded"});
    if (!read) return Result<std::string>::fail(read.message, read.style, read.kind);
    std::string& bytes = read.value->bytes;
    if (bytes.empty())
        return image_fail("The size of the selected file is zero.",
                          platform::MsgStyle::information);
    // Worked case: a 0x1000-byte file at offset 0xF800 ends at 0x10800, which is past 0x10000, so
    // it is refused. A negative offset is refused as well.
    if (offset < 0 || static_cast<std::int64_t>(bytes.size()) + offset > memory_size)
        return image_fail(
            "The selected file can not fit in 64K memory with the current offset for OBJ files "
            "loading.",
            platform::MsgStyle::error);
    return Result<std::string>::ok(std::move(bytes));
}

void clear_memory(core::Machine& machine, LoadedProgram& program)
{
    program.program_size = 0;
    machine.memory.fill(0);
    program.program_file.clear();
}

bool is_hex_file_name(const std::string& name)
{
    return ends_with_lower(name, ".hex");
}

Result<int> load_program_file(core::Machine& machine, LoadedProgram& program,
                              const std::string& path, int obj_load_offset,
                              const platform::WrittenAt* written)
{
    // The format is chosen by the name alone, not by the file's contents: "PROG.HEX" loads as HEX,
    // and "prog.bin" loads raw at the offset.
    return is_hex_file_name(path) ? load_hex(machine, program, path, written)
                                  : load_raw(machine, program, path, obj_load_offset, written);
}

std::string kilobyte_figure(int program_size)
{
    // A plain decimal without a 0 before the point, cut to four characters.
    char buffer[64];
    // Fixed format without a precision gives the shortest exact decimal: 100 / 1024 gives
    // "0.09765625", which becomes ".09765625" and is then cut to ".097". A failed conversion falls
    // back to "0".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, program_size / 1024.0,
                                            std::chars_format::fixed);
    std::string k = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // A starts-with test: only a leading "0." loses its 0, so "10.5" is left as it is.
    if (k.rfind("0.", 0) == 0) k.erase(0, 1);
    return k.substr(0, 4);
}

std::string size_report(int program_size, bool saved)
{
    // A load of 2000 bytes reads "Operation completed.\r\nTotal 2000 (1.95K) bytes loaded."
    return "Operation completed.\r\nTotal " + std::to_string(program_size) + " ("
           + kilobyte_figure(program_size) + (saved ? "K) bytes saved." : "K) bytes loaded.");
}

int last_nonzero_address(const core::Machine& machine)
{
    // The scan runs down from the top address, so the first non-zero byte found is the highest
    // one.
    for (int a = 0xFFFF; a >= 0; --a)
        if (machine.memory[static_cast<std::size_t>(a)] != 0) return a;
    return -1;
}

int filter_index_for(const std::string& name, int chosen_index)
{
    // The name's extension overrides the user's choice: "a.OBJ" gives 1 even if filter 2 was
    // chosen.
    if (ends_with_lower(name, ".obj")) return 1;
    if (ends_with_lower(name, ".hex")) return 2;
    return chosen_index;
}

std::string save_file_name(const std::string& name, int filter_index)
{
    // Filter 2 means HEX, and every other index means OBJ. The matching extension is cut in any
    // case and the lower-case one appended, so "PROG.HEX" with filter 2 gives "PROG.hex", while
    // "prog.obj" with filter 2 gives "prog.obj.hex".
    const char* ext = filter_index == 2 ? ".hex" : ".obj";
    const std::string base = ends_with_lower(name, ext) ? name.substr(0, name.size() - 4) : name;
    return base + ext;
}

std::optional<Result<int>> save_memory(const core::Machine& machine, LoadedProgram& program,
                                       const std::string& path, bool intel_hex,
                                       const ChosenNameWrite& write)
{
    const int last = last_nonzero_address(machine);
    // Nothing is written when every byte is zero.
    if (last < 0) return notice_fail("The memory is empty.", platform::MsgStyle::information);
    const std::string bytes =
        intel_hex ? intel_hex_text(machine.memory.data(), last)
                  : std::string(machine.memory.begin(), machine.memory.begin() + last + 1);
    const std::optional<Result<bool>> written = write(bytes);
    // Ending at a question gives none, and `program` stays as it was.
    if (!written) return std::nullopt;
    if (!*written) return Result<int>::fail(written->message, written->style, written->kind);
    // The description changes only after the write has succeeded.
    program.program_file = path;
    program.program_size = last + 1;
    return Result<int>::ok(program.program_size, size_report(program.program_size, true));
}

}   // namespace shell
