/*
 * Builds the watch list from the address comments of a current listing, followed by the user
 * variables kept in watch.dat. It sorts the list and formats each entry's value from a 64K memory
 * image. watch_build clears everything, reads the listing, appends the user entries up to
 * watch_limit, then sorts. add_user_variable and watch_delete change both lists and rewrite
 * watch.dat. Every change sets m_first_at_stale, and the address index behind first_at_address and
 * watched_addresses is rebuilt on the next lookup.
 */
#include "debug/watch_list.h"

#include "core/app_identity.h"
#include "core/hex_text.h"
#include "debug/number_text.h"
#include "platform/number_literals.h"
#include "platform/number_text.h"
#include "platform/plain_text.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace debug {
namespace {

using basic::BasicType;

constexpr std::string_view marker = ";       The address of '";

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The listing's bytes, or nothing when it is refused: the statement map's reading of
// the same listing has said why.
std::string read_listing(const std::string& path)
{
    shell::Result<std::string> r = shell::read_file_bytes(path, shell::listing_bound);
    // A refused read gives an empty text, which listing_is_current rejects because its header is
    // never empty.
    return r ? std::move(*r.value) : std::string();
}

// A word that names no type keeps the previous line's type (none before any); the five words map
// to type numbers 1 to 5.
BasicType type_of_word(std::string_view w, BasicType previous)
{
    constexpr std::string_view words[] = {"boolean", "short", "integer", "long", "single"};
    for (int i = 0; i < 5; ++i)
        if (w == words[i]) return basic::basic_type(i + 1);
    return previous;
}

int whole(std::string_view text)
{
    return platform::rounded_int(platform::leading_number(text));
}

}   // namespace

bool listing_is_current(std::string_view listing)
{
    const std::string header =
        "; Compiled with: " + std::string(core::app_title) + " v" + std::string(core::app_version);
    return listing.find(header) != std::string_view::npos;
}

std::vector<WatchEntry> listing_variables(std::string_view listing, std::size_t room)
{
    std::vector<WatchEntry> out;
    BasicType type = BasicType::none;
    std::size_t start = 0;
    while (start < listing.size() && out.size() < room) {
        // next_line moves start past the line it returns, which ends the loop at the end of the
        // text.
        const std::string_view line = text::next_line(listing, start);
        const std::size_t m = line.find(marker);
        if (m == std::string_view::npos) continue;
        const std::string_view rest = line.substr(m + marker.size());
        const std::size_t quote = rest.find('\'');
        if (quote == std::string_view::npos) continue;
        // Fields are read at fixed offsets: 3 characters after the quote, 6 more past an "(array "
        // text, and 3 after each ')'. For a rest of "x' (array 10) (integer) (global)…" this gives
        // count 10, word "integer" and scope "global".
        std::size_t pos = quote + 3;
        long long count = -1;   // a plain line
        if (rest.find("(array ") != std::string_view::npos) {
            pos += 6;
            const std::size_t close = rest.find(')', pos);
            if (close == std::string_view::npos) continue;
            count = whole(rest.substr(pos, close - pos));
            pos = close + 3;
        }
        // substr throws when its start passes the size, so a line too short for the next field is
        // skipped.
        if (pos > rest.size()) continue;
        const std::size_t type_end = rest.find(')', pos);
        if (type_end == std::string_view::npos) continue;
        const std::string_view word = rest.substr(pos, type_end - pos);
        pos = type_end + 3;
        if (pos > rest.size()) continue;
        const std::size_t scope_end = rest.find(')', pos);
        if (scope_end == std::string_view::npos) continue;
        const std::string scope(rest.substr(pos, scope_end - pos));
        const std::string_view address_text =
            scope_end + 7 <= rest.size() ? rest.substr(scope_end + 7, 4) : std::string_view();
        type = type_of_word(word, type);
        const int address = core::hex4_value(address_text);
        // Non-global names carry their scope, so one name in two scopes gives two entries.
        const std::string suffix = scope == "global" ? std::string() : " (" + scope + ")";
        const std::string name(rest.substr(0, quote));
        if (count < 0) {
            out.push_back({name + suffix, type, address, 0});
            continue;
        }
        // An array longer than the list can hold is cut at the list's limit.
        const long long n = std::min<long long>(count, static_cast<long long>(room - out.size()));
        for (long long i = 0; i < n; ++i) {
            // Each element is one type size further on, wrapped to 16 bits: with a size of 2,
            // element 1 of an array at FFFE is at 0000. An unreadable base keeps every element at
            // -1.
            const int a = address < 0
                              ? -1
                              : static_cast<int>((address + i * basic::type_size(type)) & 0xFFFF);
            out.push_back({name + "(" + std::to_string(i) + ")" + suffix, type, a, 0});
        }
    }
    return out;
}

void WatchList::watch_clear()
{
    m_first_at_stale = true;
    user_refusal.clear();
    m_watch.clear();
    m_user.clear();
    reset_tracking();
}

void WatchList::watch_build(WatchSort sort, bool no_sort)
{
    watch_clear();
    // Only .obj and .hex programs get listing or user variables; both extensions are four
    // characters, which the substr drops.
    if (!program_file.ends_with(".obj") && !program_file.ends_with(".hex")) return;
    const std::string base = program_file.substr(0, program_file.size() - 4);
    const std::string lst = base + ".lst";
    if (file_exists(base + ".bas") && file_exists(base + ".asm") && file_exists(lst)) {
        const std::string listing = read_listing(lst);
        if (listing_is_current(listing)) m_watch = listing_variables(listing);
    }
    watch_user_load();
    for (const WatchEntry& e : m_user) {
        // User entries follow the listing's and are dropped once the list reaches watch_limit.
        if (m_watch.size() >= static_cast<std::size_t>(watch_limit)) break;
        m_watch.push_back(e);
    }
    if (!no_sort) watch_sort(sort);
}

void WatchList::watch_sort(WatchSort sort)
{
    m_first_at_stale = true;
    if (m_watch.empty()) return;
    if (sort == WatchSort::location || sort == WatchSort::location_reversed) {
        // The built order is the location order, so location is got by building again unsorted,
        // which rereads the listing and watch.dat.
        watch_build(WatchSort::location, true);
        if (sort == WatchSort::location_reversed) std::reverse(m_watch.begin(), m_watch.end());
        return;
    }
    auto by = [&](auto key, bool descending) {
        // stable_sort with swapped arguments for descending keeps entries of equal keys in their
        // current order both ways.
        std::stable_sort(m_watch.begin(), m_watch.end(),
                         [&](const WatchEntry& a, const WatchEntry& b) {
                             return descending ? key(b) < key(a) : key(a) < key(b);
                         });
    };
    auto name = [](const WatchEntry& e) -> const std::string& { return e.name; };
    auto address = [](const WatchEntry& e) { return e.address; };
    auto type = [](const WatchEntry& e) { return e.type; };
    switch (sort) {
    case WatchSort::name: by(name, false); break;
    case WatchSort::name_reversed: by(name, true); break;
    case WatchSort::address: by(address, false); break;
    case WatchSort::address_reversed: by(address, true); break;
    case WatchSort::type: by(type, false); break;
    case WatchSort::type_reversed: by(type, true); break;
    default: return;
    }
    // The colours follow indexes, which the sort has moved.
    reset_tracking();
}

void WatchList::watch_user_load()
{
    const std::string path = watch_path();
    // One it cannot read (over its bound, a FIFO or a folder, never opened) is left
    // where it is, unread, and the caller says why; a missing one is no list yet.
    shell::Result<std::string> read = shell::read_file_bytes(path, watch_file_bound);
    if (!read) {
        // Only a failure of box kind is recorded for the caller; any other failure leaves
        // user_refusal empty and the user list empty.
        if (read.kind == shell::MsgKind::box) user_refusal = read.message;
        return;
    }
    std::string line = std::move(*read.value);
    // Only the first line counts: it must read file1|<program>|<fields>.
    line.resize(text::line_end(line, 0));
    constexpr std::string_view head = "file1|";
    bool valid = !line.empty() && line.compare(0, head.size(), head) == 0;
    std::size_t bar = valid ? line.find('|', head.size()) : std::string::npos;
    valid = valid && bar != std::string::npos;
    std::string fields;
    if (valid) {
        const std::string file = line.substr(head.size(), bar - head.size());
        fields = line.substr(bar + 1);
        const auto commas = std::count(fields.begin(), fields.end(), ',');
        // The program is compared without case, and each of an entry's four fields ends with a
        // comma, so "a,2,100,0," holds one entry with four commas.
        valid = shell::lower_case(file) == shell::lower_case(program_file) && commas > 0
                && commas % 4 == 0;
    }
    if (!valid) {
        // A file that fails any check is deleted, not just passed over.
        shell::delete_file(path);
        return;
    }
    // The part after the last comma holds no field.
    const std::vector<std::string> f = text::split_on(fields, ",");
    // With 4k commas the split gives 4k+1 parts, and i + 4 < size reads exactly k entries: 4
    // commas give 5 parts and one entry at i = 0.
    for (std::size_t i = 0; i + 4 < f.size(); i += 4)
        m_user.push_back(
            {f[i], basic::basic_type(whole(f[i + 1])), whole(f[i + 2]), whole(f[i + 3])});
}

bool WatchList::watch_user_save() const
{
    // With no user entries the line holds no comma, so the next load rejects and deletes the file.
    std::string line = "file1|" + shell::lower_case(program_file) + "|";
    for (const WatchEntry& e : m_user)
        line += e.name + "," + std::to_string(basic::type_number(e.type)) + ","
                + std::to_string(e.address) + "," + std::to_string(e.extra) + ",";
    line += "\r\n";
    return static_cast<bool>(shell::write_file_bytes(watch_path(), line));
}

void WatchList::watch_delete(const std::string& name)
{
    m_first_at_stale = true;
    // last_named counts from 1, so 0 means no entry; the erase moves later indexes, which the
    // write tracking refers to.
    if (const int i = last_named(name)) {
        m_watch.erase(m_watch.begin() + (i - 1));
        reset_tracking();
    }
    for (auto it = m_user.rbegin(); it != m_user.rend(); ++it)
        if (it->name == name) {
            // std::next(it).base() is the forward iterator to the element it points at, so the
            // last user entry of the name goes; only then is watch.dat rewritten.
            m_user.erase(std::next(it).base());
            watch_user_save();
            return;
        }
}

bool WatchList::add_user_variable(const WatchEntry& entry)
{
    m_first_at_stale = true;
    // The limit is on the whole watch list, not on the user entries alone.
    if (m_watch.size() >= static_cast<std::size_t>(watch_limit)) return false;
    m_user.push_back(entry);
    m_watch.push_back(entry);
    watch_user_save();
    return true;
}

int WatchList::first_at_slow(int address) const
{
    // Addresses outside 0..FFFF are not in the index, so they are found by a scan for the first
    // exact match.
    if (address < 0 || address > 0xFFFF) {
        for (std::size_t i = 0; i < m_watch.size(); ++i)
            if (m_watch[i].address == address) return static_cast<int>(i) + 1;
        return 0;
    }
    refresh_first_at();
    return m_first_at[static_cast<std::size_t>(address)];
}

const std::uint8_t* WatchList::watched_addresses() const
{
    refresh_first_at();
    return m_watched.data();
}

void WatchList::refresh_first_at() const
{
    if (!m_first_at_stale) return;
    m_first_at.assign(0x10000, 0);
    m_watched.assign(0x10000, 0);
    // Walking backwards lets a lower index overwrite a higher one: entries 2 and 5 at one address
    // leave 2.
    for (std::size_t i = m_watch.size(); i > 0; --i) {   // the first one wins
        const int a = m_watch[i - 1].address;
        if (a < 0 || a > 0xFFFF) continue;
        m_first_at[static_cast<std::size_t>(a)] = static_cast<int>(i);
        m_watched[static_cast<std::size_t>(a)] = 1;
    }
    m_first_at_stale = false;
}

int WatchList::last_named(const std::string& name) const
{
    for (std::size_t i = m_watch.size(); i > 0; --i)
        if (m_watch[i - 1].name == name) return static_cast<int>(i);
    return 0;
}

std::string format_single_value(double value)
{
    std::string t = general_number_text(value, 15, false);
    std::string sign;
    if (!t.empty() && t[0] == '-') {
        sign = "-";
        t.erase(0, 1);
    }
    // ".5" becomes "0.5"; the sign was taken off first, so it does not count toward the nine
    // characters.
    if (!t.empty() && t[0] == '.') t.insert(0, "0");
    if (t.find('.') != std::string::npos) {
        const std::size_t e = t.find('E');
        if (e != std::string::npos) {
            std::string exponent = t.substr(e);
            exponent[0] = 'e';
            // Only a text with a decimal point is cut: the mantissa to nine characters and E
            // turned to e, so "1.23456789012E+20" gives "1.2345678e+20".
            t = t.substr(0, std::min<std::size_t>(e, 9)) + exponent;
        } else {
            t = t.substr(0, 9);
        }
    }
    return sign + t;
}

std::string watch_value_text(const WatchEntry& e, const std::array<std::uint8_t, 0x10000>& memory,
                             bool hex)
{
    if (e.address < 0 || e.address > 0xFFFF) return "?";   // never an index outside memory
    std::uint32_t b[4];
    // Each byte index wraps, so a value at FFFF reads bytes FFFF, 0000, 0001 and 0002, combined
    // little-endian.
    for (int k = 0; k < 4; ++k) b[k] = memory[(e.address + k) & 0xFFFF];
    const std::uint32_t word = b[0] | b[1] << 8;
    const std::uint32_t dword = word | b[2] << 16 | b[3] << 24;
    if (hex) {
        switch (e.type) {
        case BasicType::boolean: return b[0] ? "01" : "00";
        case BasicType::short_: return core::hex2(b[0]);
        case BasicType::integer: return core::hex4(word);
        // Long and single show as eight hex digits, high word first.
        default: return core::hex4(dword >> 16) + core::hex4(dword & 0xFFFF);
        }
    }
    switch (e.type) {
    case BasicType::boolean: return b[0] ? "1" : "0";
    // The casts give signed readings: byte FF shows as -1 for a short.
    case BasicType::short_: return std::to_string(static_cast<std::int8_t>(b[0]));
    case BasicType::integer: return std::to_string(static_cast<std::int16_t>(word));
    case BasicType::long_: return std::to_string(static_cast<std::int32_t>(dword));
    default: return format_single_value(text::bits_to_single(dword));
    }
}

WatchLines format_watch_lines(const WatchList& list, int first,
                              const std::array<std::uint8_t, 0x10000>& memory,
                              std::string_view hex_mode, int max_lines)
{
    WatchLines out;
    if (hex_mode != "ON" && hex_mode != "OFF") return out;
    const bool hex = hex_mode == "ON";
    const auto& entries = list.entries();
    for (int i = std::max(first, 1);
         i <= list.watch_count() && static_cast<int>(out.line_entries.size()) < max_lines; ++i) {
        const WatchEntry& e = entries[static_cast<std::size_t>(i - 1)];
        // Entries of a type outside boolean..single get no line, so line_entries maps each shown
        // line to its entry index.
        if (e.type < BasicType::boolean || e.type > BasicType::single) continue;
        const bool readable = e.address >= 0 && e.address <= 0xFFFF;
        out.text += e.name + " (" + (readable ? core::hex4(e.address) : std::string("????"))
                    + ") = \t" + watch_value_text(e, memory, hex) + "\r\n";
        out.line_entries.push_back(i);
    }
    return out;
}

WatchSort next_sort_mode(WatchSort stored, WatchSort ascending)
{
    // A different command starts ascending and the same one toggles: name, then name_reversed,
    // then name again, since name_reversed differs from name.
    if (stored != ascending) return ascending;
    // The reverse of location is the one that does not follow it.
    if (ascending == WatchSort::location) return WatchSort::location_reversed;
    // For name, address and type the reversed order is the next number: 1 to 2, 3 to 4, 5 to 6.
    return static_cast<WatchSort>(static_cast<int>(ascending) + 1);
}

}   // namespace debug
