/*
 * Turns the texts of the watch dialogs into either a refusal message or an accepted result. A
 * refusal of a new variable also names the box to focus. An accepted variable gives a WatchEntry,
 * and an accepted value gives up to four little-endian bytes.
 */
#include "debug/watch_edits.h"

#include "platform/number_literals.h"
#include "core/hex_text.h"
#include "platform/number_text.h"
#include "platform/plain_text.h"

#include <cmath>

namespace debug {
namespace {

std::string last_chars(std::string s, std::size_t n)
{
    // Keeps the last n characters, so "0001A2F" with n 4 gives "1A2F"; a shorter text is returned
    // whole.
    return s.size() > n ? s.substr(s.size() - n) : s;
}

NewValue refused(std::string text)
{
    NewValue v;
    v.message = std::move(text);
    return v;
}

}   // namespace

NewVariable check_new_variable(std::string_view name_text, std::string_view type_text,
                               std::string_view address_text, const WatchList& list)
{
    NewVariable r;
    auto refuse = [&](const char* message, EditBox box) {
        r.message = message;
        r.focus = box;
        return r;
    };
    if (list.watch_count() >= watch_limit)
        return refuse("The watch list is full: it holds 32767 variables.", EditBox::name);
    if (name_text.empty()) return refuse("You must enter variable name.", EditBox::name);
    // Lower cased before the duplicate check, which compares exactly with the names already in the
    // list.
    const std::string name = text::to_lower(name_text);
    for (const WatchEntry& e : list.entries())
        if (e.name == name) return refuse("Duplicate variable name.", EditBox::name);
    if (name.find(',') != std::string::npos)
        return refuse("Variable name can not contain a comma.", EditBox::name);
    const basic::BasicType type = basic::type_code(type_text);
    if (type == basic::BasicType::none)
        return refuse("You must specify variable type.", EditBox::type);
    // Padding with "000" lets one digit through as four: "a" becomes "000A", and of "12345" only
    // "2345" counts.
    const int address = core::hex4_value(last_chars("000" + text::to_upper(address_text), 4));
    if (address < 0) return refuse("Variable address out of range.", EditBox::address);
    r.entry = {name, type, address, 0};
    return r;
}

NewValue new_variable_value(basic::BasicType type, std::string_view hex_text,
                            std::string_view dec_text)
{
    using basic::BasicType;
    double v = 0;
    double p = 0;
    if (hex_text.empty()) {
        v = platform::leading_number(dec_text);
        if (!std::isfinite(v)) return refused("New variable value out of range.");
        p = v;
        // Negative integers become their unsigned two's complement, so -1 as short gives 255 (byte
        // FF), and -2 as integer gives 65534 (bytes FE FF).
        if (type == BasicType::short_ && v < 0) p = v + 256;
        if (type == BasicType::integer && v < 0) p = v + 65536;
        if (type == BasicType::long_ && v < 0) p = v + 4294967296.0;
        if (type == BasicType::single) p = text::single_to_bits(v);
    } else {
        if (type == BasicType::single)
            return refused("New variable value should be decimal for Single type.");
        v = p = core::hex8_value(last_chars("0000000" + text::to_upper(hex_text), 8));
        if (v < 0) return refused("New variable value out of range.");
    }
    struct Range {
        double low, high;
    };
    constexpr Range ranges[] = {
        {0, 1}, {-128, 255}, {-32768, 65535}, {-2147483648.0, 4294967295.0}};
    const int n = basic::type_number(type);
    // The ranges take both signed and unsigned readings of type numbers 1 to 4, so 255 and -1 are
    // both a valid short; type number 5 gets no range check here.
    if (n >= 1 && n <= 4 && (v < ranges[n - 1].low || v > ranges[n - 1].high))
        return refused("New variable value out of range.");
    if (n < 1 || n > 5) return refused("New variable value out of range.");
    // floor drops any fraction: 3.7 gives 3, and -1.5 as short gives 254.5 and so byte FE.
    const auto pattern = static_cast<std::uint32_t>(std::floor(p));
    NewValue r;
    r.size = basic::type_size(type);
    for (int k = 0; k < 4; ++k) r.bytes[k] = static_cast<std::uint8_t>(pattern >> (8 * k));
    // Any nonzero boolean, including one typed in hex, is stored as FF.
    if (type == BasicType::boolean) r.bytes[0] = v == 0 ? 0 : 0xFF;
    return r;
}

}   // namespace debug
