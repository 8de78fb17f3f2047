/*
 * Evaluates assembler expressions and keeps the symbol table that supplies label values.
 * SymbolTable stores symbols in append order in m_symbols. m_slots is an open-addressed hash index
 * of 1-based positions into it, with 0 marking an empty slot. eval_expression rejects texts with
 * too many operator characters, then passes the rest to eval_prefixed. eval_prefixed strips an
 * upper/high/low prefix and calls eval_plain, which tries a label, then a literal, then
 * eval_split. eval_split breaks the text at one operator and evaluates both sides again through
 * eval_prefixed. invalid_number is the failure value handed back up through these calls.
 */
#include "asm/expressions.h"

#include "asm/source_text.h"
#include "platform/number_literals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assembler {

namespace {

// True when the name begins with an ASCII letter or underscore; find_label uses it to reject other
// names at once while every stored name passes it.
bool starts_like_label(std::string_view name)
{
    if (name.empty()) return false;
    const char c = name[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}   // namespace

std::uint32_t SymbolTable::hash_of(std::string_view name)
{
    std::uint32_t h = 2166136261u;   // FNV-1a: names are short
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Probes linearly from a start mixed with the hash's upper bits; the mask needs a power-of-two
// slot count, and the loop ends only because the table keeps empty slots (at most half full).
// Returns the slot holding the name, or the empty slot where it would go.
std::size_t SymbolTable::slot_of(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = (hash ^ (hash >> 15)) & mask;
    while (m_slots[i].position != 0
           && (m_slots[i].hash != hash || at(m_slots[i].position).name != name))
        i = (i + 1) & mask;
    return i;
}

// Only grows: the slot count becomes the smallest power of two, at least 64, that is at least 2n,
// e.g. n = 40 gives 128. Every symbol is rehashed in append order, so for a repeated name the
// later one takes the slot.
void SymbolTable::reserve(std::size_t n)
{
    std::size_t size = 64;
    while (size < 2 * n) size *= 2;
    if (size <= m_slots.size()) return;
    m_slots.assign(size, Slot{});
    for (int p = 1; p <= static_cast<int>(m_symbols.size()); ++p) {
        const std::uint32_t h = hash_of(at(p).name);
        m_slots[slot_of(at(p).name, h)] = Slot{h, p};
    }
}

int SymbolTable::find_label(std::string_view name) const
{
    if (m_symbols.empty() || m_slots.empty() || (m_label_like_names && !starts_like_label(name)))
        return 0;
    // A name with lower-case letters is looked up in upper case, so it matches only a stored
    // upper-case spelling; the result is the 1-based position, or 0 from an empty slot.
    const bool has_lower =
        std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (has_lower) {
        const std::string upper = to_upper(name);
        return m_slots[slot_of(upper, hash_of(upper))].position;
    }
    return m_slots[slot_of(name, hash_of(name))].position;
}

// Adds the name only when it is absent; returns 0 for a duplicate and leaves the table unchanged.
int SymbolTable::append_new(const std::string& name, int line, std::int32_t value)
{
    // Growing before probing keeps at least twice as many slots as symbols.
    if (2 * (m_symbols.size() + 1) > m_slots.size()) reserve(m_symbols.size() + 1);
    const std::uint32_t h = hash_of(name);
    const std::size_t slot = slot_of(name, h);   // one probe finds it or its place
    if (m_slots[slot].position != 0) return 0;
    m_label_like_names = m_label_like_names && starts_like_label(name);
    m_symbols.push_back(Symbol{name, line, value});
    m_slots[slot] = Slot{h, static_cast<int>(m_symbols.size())};
    return m_slots[slot].position;
}

// Adds without a duplicate check: a repeated name's slot is pointed at the new symbol, so lookups
// find the latest and the earlier entry stays only in m_symbols.
int SymbolTable::append(std::string name, int line, std::int32_t value)
{
    if (2 * (m_symbols.size() + 1) > m_slots.size()) reserve(m_symbols.size() + 1);
    const std::uint32_t h = hash_of(name);
    const std::size_t slot = slot_of(name, h);
    // m_label_like_names stays true only while every appended name starts like a label.
    m_label_like_names = m_label_like_names && starts_like_label(name);
    m_symbols.push_back(Symbol{std::move(name), line, value});
    m_slots[slot] = Slot{h, static_cast<int>(m_symbols.size())};
    return m_slots[slot].position;
}

namespace {

enum class Prefix { none, upper, high, low };

bool is_pc_name(std::string_view t)
{
    return t == "$" || equals_ignore_case(t, "PC");
}

std::int32_t wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::int32_t apply_operator(char op, std::int32_t a, std::int32_t b)
{
    switch (op) {
    // Adds, subtracts and multiplies in 64 bits, then keeps the low 32, e.g. 2147483647 + 1 gives
    // -2147483648.
    case '+': return wrap(std::int64_t(a) + b);
    case '-': return wrap(std::int64_t(a) - b);
    case '*': return wrap(std::int64_t(a) * b);
    case '/': {
        if (b == 0) return invalid_number;
        // Ties go to the even neighbour under the default rounding mode.
        const double q = std::nearbyint(static_cast<double>(a) / b);
        if (q < std::numeric_limits<std::int32_t>::min()
            || q > std::numeric_limits<std::int32_t>::max())
            return invalid_number;
        return static_cast<std::int32_t>(q);
    }
    default:   // '\': remainder with the sign of the left value
        if (b == 0) return invalid_number;
        return static_cast<std::int32_t>(std::int64_t(a) % b);
    }
}

std::int32_t eval_prefixed(std::string_view text, const SymbolTable& symbols, std::int32_t pc);

std::int32_t eval_split(std::string_view text, const SymbolTable& symbols, std::int32_t pc)
{
    std::string t(text);
    // A leading sign becomes a left operand of 0, so "-5" reads as "0-5" instead of the sign being
    // skipped as an operator at position 0.
    if (!t.empty() && t[0] == '-') t.insert(t.begin(), '0');
    if (!t.empty() && t[0] == '+') t.insert(t.begin(), '0');
    char op = 0;
    std::string_view left, right;
    const std::string_view view = t;
    // Operators are tried in this order, and the rightmost occurrence of the first one found, not
    // at either end, splits the text: "10-3-2" is (10-3)-2 = 5 and "2+3*4" is 2+(3*4) = 14.
    for (char candidate : {'+', '-', '*', '/', '\\'}) {
        const std::size_t p = view.rfind(candidate);
        if (p != std::string_view::npos && p != 0 && p != view.size() - 1) {
            op = candidate;
            left = trim(view.substr(0, p));
            right = trim(view.substr(p + 1));
            break;
        }
    }
    std::string pc_text;
    if (op == 0) {
        if (!is_pc_name(view)) return invalid_number;
        // "$" alone reads as "$+0".
        op = '+';
        left = "$";
        right = "0";
    }
    // A left "$" or "PC" becomes the location counter's decimal text; a right one is reached
    // through eval_plain and the no-operator case.
    if (is_pc_name(left)) {
        pc_text = std::to_string(pc);
        left = pc_text;
    }
    if (left.empty() || right.empty()) return invalid_number;
    // Each operand may carry its own prefix ("1+low X").
    const std::int32_t a = eval_prefixed(left, symbols, pc);
    // Each side can split again, so the recursion depth follows the operator count that
    // eval_expression limits.
    if (a >= invalid_number) return invalid_number;
    const std::int32_t b = eval_prefixed(right, symbols, pc);
    if (b >= invalid_number) return invalid_number;
    return apply_operator(op, a, b);
}

// The two commonest notations, plain decimal digits and digits with a final
// "h" that begin with a digit, read without the general literal parser. They
// give what it gives: no other notation can match such a text first, and
// values of 1000000000 or more are left to it.
std::int64_t quick_literal(std::string_view t)
{
    constexpr std::int64_t none = -1;
    // Returns -1 when the text is not handled. Texts over 12 characters, or not starting with a
    // digit, go to the general parser.
    if (t.empty() || t[0] < '0' || t[0] > '9' || t.size() > 12) return none;
    const char last = t.back();
    if (last == 'h' || last == 'H') {
        t.remove_suffix(1);
        while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
        if (t.size() > 8) return none;
        std::int64_t v = 0;
        for (char c : t) {
            const int d = text::hex_digit_value(c);
            if (d < 0) return none;
            v = v * 16 + d;
        }
        return v < invalid_number ? v : none;
    }
    std::int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return none;
        v = v * 10 + (c - '0');
    }
    return v < invalid_number ? v : none;
}

// Steps after the prefix: the whole text as a label, as a literal, then split.
std::int32_t eval_plain(std::string_view text, const SymbolTable& symbols, std::int32_t pc)
{
    // A label is tried before literals, so a label wins over a literal with the same spelling.
    if (const int s = symbols.find_label(text); s > 0) return symbols.at(s).value;
    if (const std::int64_t quick = quick_literal(text); quick >= 0)
        return static_cast<std::int32_t>(quick);
    const double literal = text::parse_literal32(text);
    if (literal < invalid_number) return static_cast<std::int32_t>(literal);
    return eval_split(text, symbols, pc);
}

// Rounds toward minus infinity: -1 / 256 gives -1 rather than 0. d must not be 0.
std::int32_t floor_div(std::int32_t v, std::int32_t d)
{
    std::int32_t q = v / d;
    if ((v % d != 0) && ((v < 0) != (d < 0))) --q;
    return q;
}

// A prefix "upper ", "high " or "low ", then the rest as label, literal or split.
std::int32_t eval_prefixed(std::string_view text, const SymbolTable& symbols, std::int32_t pc)
{
    Prefix prefix = Prefix::none;
    // Prefixes match in any case and need their trailing blank; "lowX" is not a prefix.
    if (text.size() >= 6 && equals_ignore_case(text.substr(0, 6), "upper ")) {
        prefix = Prefix::upper;
        text.remove_prefix(6);
    } else if (text.size() >= 5 && equals_ignore_case(text.substr(0, 5), "high ")) {
        prefix = Prefix::high;
        text.remove_prefix(5);
    } else if (text.size() >= 4 && equals_ignore_case(text.substr(0, 4), "low ")) {
        prefix = Prefix::low;
        text.remove_prefix(4);
    }
    const std::int32_t v = eval_plain(text, symbols, pc);
    if (v == invalid_number) return v;
    switch (prefix) {
    // For 0x123456, upper gives 0x12, high 0x34 and low 0x56.
    case Prefix::upper: return floor_div(v, 65536) % 256;
    case Prefix::high: return floor_div(v, 256) % 256;
    case Prefix::low: return v % 256;
    case Prefix::none: break;
    }
    return v;
}

}   // namespace

// Counts every operator character, signs included, so "-1" already counts one.
bool expression_too_long(std::string_view text)
{
    return std::count_if(
               text.begin(), text.end(),
               [](char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '\\'; })
           > max_operators;
}

std::string expression_too_long_message()
{
    return "The expression is too long (more than " + std::to_string(max_operators)
           + " operators).";
}

std::int32_t eval_expression(std::string_view text, const SymbolTable& symbols, std::int32_t pc)
{
    // The check runs before evaluation, which bounds eval_split's recursion.
    if (expression_too_long(text)) return invalid_number;
    return eval_prefixed(text, symbols, pc);
}

std::string hex_with_h(std::int64_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Takes the magnitude in unsigned arithmetic so the most negative value also converts; -255
    // gives "-FFh" and 0 gives "0h", without padding.
    std::uint64_t m =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string body;
    do {
        body.insert(body.begin(), digits[m & 0xF]);
        m >>= 4;
    } while (m != 0);
    return (value < 0 ? "-" : "") + body + "h";
}

int count_list_items(std::string_view list)
{
    // The count is one more than the commas left after blank_strings, so an empty list still
    // counts 1.
    int n = 1;
    const std::string blanked = blank_strings(list);
    for (char c : blanked)
        if (c == ',') ++n;
    return n;
}

}   // namespace assembler
