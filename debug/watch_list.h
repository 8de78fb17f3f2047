#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic/basic_type.h"
#include "platform/file_read.h"

// The watch list: the variables of a compiled BASIC program, read back from the
// address comments in its listing, followed by the user's own variables, which
// are kept in watch.dat for one program file at a time.
namespace debug {

// The watch list's orders, by the numbers "Watch Variables Sort" keeps: location
// is the order the list is built in.
enum class WatchSort {
    location = 0,
    name = 1,
    name_reversed = 2,
    address = 3,
    address_reversed = 4,
    type = 5,
    type_reversed = 6,
    location_reversed = 7,
};

// The order a stored number stands for; any other number is the built order.
inline WatchSort watch_sort_of(long number)
{
    return number >= 0 && number <= 7 ? static_cast<WatchSort>(number) : WatchSort::location;
}

struct WatchEntry {
    std::string name;
    basic::BasicType type = basic::BasicType::none;
    int address = 0;   // -1 (or outside 0..FFFFh) for an address that cannot be read
    int extra = 0;     // kept in watch.dat, read by nothing else
    bool operator==(const WatchEntry&) const = default;
};

// The window's scroll range is 16-bit: the list never grows past this.
inline constexpr int watch_limit = 32767;
// The user's own variables: one line of at most `watch_limit` entries.
inline constexpr platform::FileBound watch_file_bound{4 * 1024 * 1024, "a watch list", "read"};

// The entries of the address comments of a listing, in listing order, at most
// `room` of them. Lines whose comment lacks a delimiter are skipped.
std::vector<WatchEntry> listing_variables(std::string_view listing, std::size_t room = watch_limit);

// True when the text holds the header of this version of the compiler.
bool listing_is_current(std::string_view listing);

// The write colours: indexes (from 1, 0 for none) of the last three variables
// written, and the last write address already handled.
struct WatchTracking {
    int written = 0, written_prev = 0, written_prev2 = 0;
    int last_address = -1;
};

class WatchList {
public:
    // Byte paths: the loaded program ("" for none) and the data folder, ending in "/".
    std::string program_file;
    std::string data_folder;
    // Why the last build passed over watch.dat (over its bound, no regular file,
    // unreadable), for the caller to tell; empty when it was read or is absent.
    std::string user_refusal;

    const std::vector<WatchEntry>& entries() const { return m_watch; }
    const std::vector<WatchEntry>& user_entries() const { return m_user; }
    int watch_count() const { return static_cast<int>(m_watch.size()); }
    WatchTracking tracking;

    void watch_clear();
    // Reads the listing variables (when the program's .bas, .asm and a current .lst
    // lie beside it) and the user variables, then sorts by `sort` unless no_sort.
    void watch_build(WatchSort sort, bool no_sort);
    void watch_sort(WatchSort sort);
    void watch_user_load();
    // Writes watch.dat anew; false when it could not be written.
    bool watch_user_save() const;
    // Removes the last entry of that name from the watch list and from the user
    // variables; watch.dat is rewritten only when a user variable went.
    void watch_delete(const std::string& name);
    // Appends a user variable to both lists and saves watch.dat; false (and nothing
    // added) when the list is full.
    bool add_user_variable(const WatchEntry& entry);

    // The first entry (from 1) at the address, 0 for none.
    int first_at_address(int address) const
    {
        if (address >= 0 && address <= 0xFFFF && !m_first_at_stale)
            return m_first_at[static_cast<std::size_t>(address)];
        return first_at_slow(address);
    }
    // The last entry (from 1) of exactly that name, 0 for none.
    int last_named(const std::string& name) const;

    // The write tracking after an instruction: the entry to scroll to (from 1),
    // or 0 when the colours did not move.
    int write_access(int last_write_address)
    {
        // The same address as last time changes nothing: a step's usual case.
        if (last_write_address == tracking.last_address) return 0;
        tracking.last_address = last_write_address;
        const int i = first_at_address(last_write_address);
        if (i == 0 || i == tracking.written) return 0;
        tracking.written_prev2 = tracking.written_prev;
        tracking.written_prev = tracking.written;
        tracking.written = i;
        return i;
    }
    // 65536 bytes, nonzero at each address an entry starts at: only a write there
    // can move the colours (a write elsewhere leaves write_access nothing to do
    // but note the address).
    const std::uint8_t* watched_addresses() const;
    void reset_tracking() { tracking = {}; }

private:
    std::string watch_path() const { return data_folder + "watch.dat"; }

    std::vector<WatchEntry> m_watch;
    std::vector<WatchEntry> m_user;
    // For each address the first entry there (from 1, 0 for none), made again after
    // the list changed: the write tracking looks up every new write address.
    mutable std::vector<int> m_first_at;
    mutable std::vector<std::uint8_t> m_watched;
    void refresh_first_at() const;
    int first_at_slow(int address) const;
    mutable bool m_first_at_stale = true;
};

// The value of an entry read from memory, in decimal or (hex) hexadecimal.
std::string watch_value_text(const WatchEntry& e, const std::array<std::uint8_t, 0x10000>& memory,
                             bool hex);

// A single's value with at most nine characters before an exponent part.
std::string format_single_value(double value);

// The display lines from entry `first` (from 1) on, each ended by CR LF, and for
// each line the entry it shows: entries of an unknown type get no line.
struct WatchLines {
    std::string text;
    std::vector<int> line_entries;
};
// `hex_mode` is the "Watch HEX Values" text: "ON" or "OFF", anything else no lines.
// At most `max_lines` lines are made (a display needs only those that fit).
WatchLines format_watch_lines(const WatchList& list, int first,
                              const std::array<std::uint8_t, 0x10000>& memory,
                              std::string_view hex_mode, int max_lines = watch_limit);

// The next order of the four sort commands (each given its ascending order): a
// second use in a row reverses.
WatchSort next_sort_mode(WatchSort stored, WatchSort ascending);

}   // namespace debug
