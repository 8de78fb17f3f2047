#include "shell/info_text.h"

#include "core/app_identity.h"

#include <charconv>

namespace shell {
namespace {
const std::string title{core::app_title};
const std::string version{core::app_version};
constexpr const char* web_address = "https://z80corvantis.example.org/";
}  // namespace

std::string clock_text(float clock_mhz)
{
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, clock_mhz, std::chars_format::general, 7);
    std::string t = error == std::errc() ? std::string(buffer, end) : std::string("0");
    if (t.find('.') == std::string::npos)
        t += ".0";
    return t + "MHz";
}

std::string about_text()
{
    const std::string crlf = "\r\n";
    return std::string(title) + " v" + version + crlf
           + "Written by the " + title + " developers." + crlf
           + "All rights reserved." + crlf
           + crlf
           + "By using this software you accept the following disclaimer of warranty: "
           + "The software is supplied as is. The author disclaims all warranties, "
           + "expressed or implied, including, without limitation, the warranties of "
           + "merchantability and of fitness for any purpose. The author assumes no "
           + "liability for damages, direct or consequential, which may result from the "
           + "use of the software." + crlf
           + crlf
           + title + " official web site is at the following address:" + crlf
           + web_address + crlf;
}

}  // namespace shell
