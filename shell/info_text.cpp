/*
 * Formats the clock rate for display and builds the About box text from the program's identity
 * constants.
 */
#include "shell/info_text.h"

#include "core/app_identity.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace shell {
namespace {
// Copied once, when the program starts, from the core's identity constants, for use by about_text.
const std::string title{core::app_title};
const std::string version{core::app_version};
constexpr const char* web_address = "https://z80corvantis.example.org/";
}   // namespace

// Seven significant digits, always in fixed form: a tiny or huge rate must
// not come out as "1e-05MHz".
std::string clock_text(float clock_mhz)
{
    char buffer[32];
    // Scientific form with six decimals always gives seven significant digits, which are then
    // placed by hand at the right power of ten.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, clock_mhz, std::chars_format::scientific, 6);
    // NaN and infinity convert without error but are shown as "0.0MHz".
    if (error != std::errc() || !std::isfinite(clock_mhz)) return "0.0MHz";
    // "-d.dddddde+XX": the sign, seven digits and the power of ten of the first.
    std::string_view s(buffer, static_cast<std::size_t>(end - buffer));
    std::string t;
    if (s.front() == '-') {
        t = "-";
        s.remove_prefix(1);
    }
    // The first digit and the six after the point: "4.000000e+00" gives "4000000".
    const std::string digits = std::string(1, s[0]) + std::string(s.substr(2, 6));
    int power = 0;
    const std::string_view exponent = s.substr(s.find('e') + 1);
    // from_chars does not accept a leading '+', so it is skipped; a '-' is parsed as part of the
    // number.
    std::from_chars(exponent.data() + (exponent.front() == '+'), exponent.data() + exponent.size(),
                    power);
    // Worked cases: power 7 from "1.234568e+07" pads "1234568" to "12345680."; power 0 gives
    // "4.000000"; power -1 from "5.000000e-01" gives "0.5000000".
    if (power >= 6) t += digits + std::string(static_cast<std::size_t>(power - 6), '0') + ".";
    else if (power >= 0)
        t += digits.substr(0, static_cast<std::size_t>(power) + 1) + "."
             + digits.substr(static_cast<std::size_t>(power) + 1);
    else t += "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
    while (t.back() == '0') t.pop_back();
    // Trailing zeros are removed and a bare point gets one back: "4.000000" becomes "4." and then
    // "4.0".
    if (t.back() == '.') t += '0';
    return t + "MHz";
}

std::string about_text()
{
    const std::string crlf = "\r\n";
    return std::string(title) + " v" + version + crlf + "Written by the " + title + " developers."
           + crlf + "All rights reserved." + crlf + crlf
           + "By using this software you accept the following disclaimer of warranty: "
           + "The software is supplied as is. The author disclaims all warranties, "
           + "expressed or implied, including, without limitation, the warranties of "
           + "merchantability and of fitness for any purpose. The author assumes no "
           + "liability for damages, direct or consequential, which may result from the "
           + "use of the software." + crlf + crlf + title
           + " official web site is at the following address:" + crlf + web_address + crlf;
}

}   // namespace shell
