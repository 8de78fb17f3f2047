/*
 * Reads Intel HEX text into a 64 KB image and writes a memory range back as Intel HEX.
 * read_intel_hex normalises line ends with split_lines and feeds each line to a Reader. The Reader
 * keeps the segment and linear bases from type 02 and 04 records and stores data records into the
 * image. The first fault stops the read with a numbered message, and an end record stops it
 * quietly.
 */
#include "shell/files/intel_hex.h"

#include "core/hex_text.h"
#include "shell/files/file_access.h"

#include <algorithm>
#include <optional>

namespace shell {
namespace {

enum class Fault {
    no_colon = 1,
    too_short,
    checksum,
    record_type,
    type_04,
    byte_count,
    address,
    data_length,
    data_byte,
    out_of_range,
    type_02,
};

const char* fault_text(Fault f)
{
    switch (f) {
    case Fault::no_colon: return ": The record does not begin with ':' simbol.";
    case Fault::too_short: return ": The record is too short.";
    case Fault::checksum: return ": Invalid 'checksum' field in the record.";
    case Fault::record_type: return ": Invalid 'record type' field in the record.";
    case Fault::type_04: return ": Invalid '04 type' record.";
    case Fault::byte_count: return ": Invalid 'number of bytes' field in the record.";
    case Fault::address: return ": Invalid 'address' field in the record.";
    case Fault::data_length: return ": The record does not contain the specified number of bytes.";
    case Fault::data_byte: return ": Invalid data byte in the record.";
    case Fault::out_of_range: return ": Address out of range.";
    case Fault::type_02: return ": Invalid '02 type' record.";
    }
    return "";
}

// Each pass replaces non-overlapping pairs of line feeds from the left.
std::string halve_line_feed_runs(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        // A line feed followed by another keeps only one, and the pair is consumed, so "\n\n\n"
        // becomes "\n\n".
        if (s[i] == '\n' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
}

// Every CR becomes a line feed and runs of line feeds shrink twice, so a
// blank line between CR LF records takes no line number.
std::vector<std::string> split_lines(std::string_view text)
{
    std::string s(text);
    std::replace(s.begin(), s.end(), '\r', '\n');
    s = halve_line_feed_runs(halve_line_feed_runs(s));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(s.substr(start));
            return lines;
        }
        lines.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

struct Reader {
    HexImage image;
    long segment = 0;   // value of the last 02 record
    long linear = 0;    // value of the last 04 record
    bool ended = false;

    // Reads one line; returns the fault it meets, if any.
    std::optional<Fault> read_line(std::string line)
    {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Trailing spaces are cut first, so blank or all-space lines and lines starting with ';'
        // are passed over yet still counted.
        if (line.empty() || line[0] == ';') return std::nullopt;
        if (line[0] != ':') return Fault::no_colon;
        // Eleven characters is the shortest record: the colon, then two each for count, type and
        // checksum, and four for the address.
        if (line.size() < 11) return Fault::too_short;
        const std::string_view r = std::string_view(line).substr(1);
        const std::string_view body = r.substr(0, r.size() - 2);
        // The last two characters are compared as text with the checksum computed over everything
        // between the colon and them.
        if (r.substr(r.size() - 2) != hex_checksum(body)) return Fault::checksum;
        const int count = core::hex2_value(r.substr(0, 2));
        const int address = core::hex4_value(r.substr(2, 4));
        const int type = core::hex2_value(r.substr(6, 2));
        const std::string_view data = body.substr(8);
        switch (type) {
        case 0x00: return read_data(count, address, data);
        // The end record stops the loop in read_intel_hex; no line after it is read.
        case 0x01: ended = true; return std::nullopt;
        case 0x02: {
            const int value = core::hex4_value(data);
            // The segment's low digit must be 0 and the address field 0000; the base added later
            // is value * 16, so "0100" moves data to 0x1000 onward.
            if (data.size() != 4 || value < 0 || data[3] != '0' || address != 0)
                return Fault::type_02;
            segment = value;
            return std::nullopt;
        }
        case 0x03:
        case 0x05: return std::nullopt;
        case 0x04: {
            const int value = core::hex4_value(data);
            // Any nonzero linear value puts every following data byte at 0x10000 or above, which
            // read_data rejects as out of range.
            if (data.size() != 4 || value < 0 || address != 0) return Fault::type_04;
            linear = value;
            return std::nullopt;
        }
        default: return Fault::record_type;
        }
    }

    std::optional<Fault> read_data(int count, int address, std::string_view data)
    {
        // A data record with no data characters is accepted and writes nothing, whatever its count
        // says.
        if (data.empty()) return std::nullopt;
        if (count < 0) return Fault::byte_count;
        if (address < 0) return Fault::address;
        if (data.size() != 2 * static_cast<std::size_t>(count)) return Fault::data_length;
        long load = linear * 0x10000 + segment * 16 + address;
        for (int i = 0; i < count; ++i) {
            // Checked per byte: a record running past 0xFFFF fails at the first byte beyond it,
            // and the whole read then fails.
            if (load > 0xFFFF) return Fault::out_of_range;
            const int byte = core::hex2_value(data.substr(2 * static_cast<std::size_t>(i), 2));
            if (byte < 0) return Fault::data_byte;
            image.hex_image[static_cast<std::size_t>(load)] = static_cast<std::uint8_t>(byte);
            ++load;
            image.size = std::max(image.size, static_cast<int>(load));
        }
        return std::nullopt;
    }
};

}   // namespace

Result<HexImage> read_intel_hex(std::string_view text)
{
    Reader reader;
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t k = 0; k < lines.size() && !reader.ended; ++k) {
        if (const auto fault = reader.read_line(lines[k])) {
            return Result<HexImage>::fail(
                "Input program file in Intel Hex Format contains errors.\r\nLine number "
                    + std::to_string(k + 1) + fault_text(*fault),
                platform::MsgStyle::error, MsgKind::box);
        }
    }
    // Comment lines and records without data leave size at 0, which is refused.
    if (reader.image.size == 0)
        return Result<HexImage>::fail("Input program file in Intel Hex Format contains no data.",
                                      platform::MsgStyle::error, MsgKind::box);
    return Result<HexImage>::ok(std::move(reader.image));
}

Result<HexImage> load_intel_hex(const std::string& path)
{
    Result<std::string> bytes = read_file_bytes(path, program_file_bound);
    if (!bytes) return Result<HexImage>::fail(bytes.message, bytes.style, bytes.kind);
    return read_intel_hex(*bytes.value);
}

std::string intel_hex_text(const std::uint8_t* memory, int last)
{
    std::string out;
    // Example last 0x25: the records cover 0x00-0x0F, 0x10-0x1F and 0x20-0x25 (six bytes); a
    // negative last writes only the end record.
    for (int i = 0; i <= last; i += 16) {
        const int end = std::min(i + 15, last);
        const bool all_zero =
            std::all_of(memory + i, memory + end + 1, [](std::uint8_t b) { return b == 0; });
        // All-zero chunks are dropped, except the one ending at last, so the record holding the
        // top address is always written.
        if (all_zero && end != last) continue;
        out += core::intel_hex_record(i, memory + i, end - i + 1);
    }
    out += core::intel_hex_end_record;
    return out;
}

}   // namespace shell
