/*
 * Checks constant text against the range of a BASIC type and rewrites it in place into normalized
 * text, reporting a compile error when it does not fit. Each parse_*_const first lets substitute
 * replace a named constant by its value, then parses the result with the platform literal parsers.
 * Integer types end up as unsigned decimal text, Boolean as 255 or 0, and Single through
 * whole_text or real_text followed by format_single.
 */
#include <algorithm>
#include <cmath>
#include <charconv>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "platform/number_literals.h"

namespace basic {

namespace {

// A named constant becomes its value; a text literal or text constant becomes
// its text in double quotes (the character notation of the literal parsers).
void substitute(CompilerState& st, std::string& text, bool text_values)
{
    long c = find_constant(st, text);
    if (c != 0) text = st.comp_consts[static_cast<std::size_t>(c - 1)].value;
    if (!text_values) return;
    std::string t = text;
    if (resolve_literal(st, t) != 0) text = "\"" + t + "\"";
}

bool refuse(CompilerState& st, const std::string& text, const std::string& ending)
{
    return compile_error(st, "Argument '" + trim(text) + ending);
}

// Fixed-point text with the given number of decimals, "." as the point
// whatever the process locale.
std::string fixed_text(double v, int decimals)
{
    char buf[400];   // room for any double in fixed form
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // If to_chars fails, the text falls back to "0".
    return error == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string whole_text(double v)
{
    // The constants checked here are whole numbers: their digits need no
    // floating-point formatting (a negative zero keeps its sign).
    if (v == std::floor(v) && std::fabs(v) < 9.0e15 && !std::signbit(v))
        return decimal(static_cast<long long>(v));
    // Fractions, values past the exact range and negative zero take the fixed form, so -0.0 gives
    // "-0".
    return fixed_text(v, 0);
}

bool integer_check(CompilerState& st, std::string& text, double low, double high, double wrap,
                   bool wide, const char* ending)
{
    // The range is checked on the signed value, then a negative value is wrapped into the unsigned
    // range, so a Short -1 becomes 255 and an Integer -32768 becomes 32768.
    substitute(st, text, true);
    double v = wide ? parse_signed_literal32(text) : parse_signed_literal16(text);
    if (v < low || v > high) return refuse(st, text, ending);
    if (v < 0) v += wrap;
    text = whole_text(v);
    return true;
}

// Decimal text of a real as BASIC prints it: fifteen significant digits at
// most (so 8765432.1 does not come out as 8765432.0999...), up to ten
// decimals, no trailing zeros.
std::string real_text(double v)
{
    const double magnitude = std::fabs(v);
    const int whole_digits =
        magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    // 8765432.1 has 7 whole digits, so 8 decimals are printed and the trailing zeros cut, leaving
    // 8765432.1; a value below 1 gets 10 decimals.
    const int decimals = std::clamp(15 - whole_digits, 0, 10);
    std::string t = fixed_text(v, decimals);
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    // A tiny negative such as -0.00000000001 prints as -0.0000000000, trims to -0 and is shown as
    // 0.
    if (t == "-0") t = "0";
    return t;
}

}   // namespace

double parse_signed_literal16(const std::string& text)
{
    // A leading '-' is parsed off and applied afterwards; the error value is passed through
    // without the sign.
    bool negative = !text.empty() && text[0] == '-';
    int v =
        text::parse_literal16(negative ? std::string_view(text).substr(1) : std::string_view(text));
    if (v == text::literal16_error) return text::literal16_error;
    return negative ? -v : v;
}

double parse_signed_literal32(const std::string& text)
{
    bool negative = !text.empty() && text[0] == '-';
    double v =
        text::parse_literal32(negative ? std::string_view(text).substr(1) : std::string_view(text));
    if (v >= text::literal32_error) return text::literal32_error;
    return negative ? -v : v;
}

bool parse_boolean_const(CompilerState& st, std::string& text)
{
    substitute(st, text, true);
    double v = parse_signed_literal16(text);
    // TRUE and FALSE, in any letter case, override the parsed value; only 0 or 1 passes, stored as
    // 255 or 0.
    if (to_upper(text) == "TRUE") v = 1;
    if (to_upper(text) == "FALSE") v = 0;
    if (v != 0 && v != 1) return refuse(st, text, "' is not a valid Boolean type constant.");
    text = v == 1 ? "255" : "0";
    return true;
}

bool parse_short_const(CompilerState& st, std::string& text)
{
    // Short accepts both the signed and the unsigned byte spellings, -128 to 255; Integer and Long
    // below do the same for 16 and 32 bits.
    return integer_check(st, text, -128, 255, 256, false, "' is not a valid Short type constant.");
}

bool parse_integer_const(CompilerState& st, std::string& text)
{
    return integer_check(st, text, -32768, 65535, 65536, false,
                         "' is not a valid Integer type constant.");
}

bool parse_long_const(CompilerState& st, std::string& text)
{
    return integer_check(st, text, -2147483648.0, 4294967295.0, 4294967296.0, true,
                         "' is not a valid Long type constant.");
}

bool parse_single_const(CompilerState& st, std::string& text)
{
    substitute(st, text, false);
    // The ten-character limit applies to the substituted text, before any parsing.
    if (text.size() > 10)
        return refuse(st, text,
                      "' is not a valid Single type constant (it is longer than 10 chars).");
    // The value from parse_real_bits is written as whole-number text, which format_single leaves
    // alone unless it contains a point.
    double bits = text::parse_real_bits(text);
    if (bits >= text::real_error) return refuse(st, text, "' is not a valid Single type constant.");
    text = whole_text(bits);
    format_single(text);
    return true;
}

bool parse_single_const_decl(CompilerState& st, std::string& text)
{
    substitute(st, text, false);
    if (text.size() > 10)
        return refuse(st, text,
                      "' is not a valid Single type constant (it is longer than 10 chars).");
    double v = text::parse_real(text);
    if (v >= text::real_error) return refuse(st, text, "' is not a valid Single type constant.");
    // The declaration form prints the parsed real itself with at most fifteen significant digits.
    text = real_text(v);
    format_single(text);
    return true;
}

void format_single(std::string& text)
{
    // Text without a decimal point is left unchanged.
    if (text.find('.') == std::string::npos) return;
    std::string t = real_text(leading_value(text));
    if (t.find('.') != std::string::npos) {
        // A leading point gets a 0 put before it, also after a minus sign.
        if (t[0] == '.') t = "0" + t;
        if (t.compare(0, 2, "-.") == 0) t = "-0" + t.substr(1);
    }
    // The result is cut to ten characters, so 3.14159265358 becomes 3.1415926536 and then
    // 3.14159265.
    text = t.substr(0, 10);
}

}   // namespace basic
