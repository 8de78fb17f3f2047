#pragma once

#include "services/help/help_text.h"

#include <string>
#include <string_view>

// The help document as other programs take it from the clipboard.
namespace services {

// The document as a web page: a title block, a table of contents whose links lead
// to anchors before the lines the entries point at, and every line styled as the
// viewer styles it. Lines end with CR LF. Every text is escaped ("<", ">", "&" and
// both quotes) and every byte above 127 is a character reference, so the page is
// plain ASCII and true to the charset it declares. With body_only the page's head
// and end are left out, for pasting into another page.
std::string export_html(const HelpDocument& doc, std::string_view app_title,
                        std::string_view caption, bool body_only);

struct RtfFont {
    std::string name;   // the main font
    int points = 8;     // "Help Font Size"
};

// The characters from..to (offsets of the shown text, a line break counting two)
// as rich text, in the viewer's colours, fonts, indent and tab stops.
std::string export_rtf(const HelpDocument& doc, int from, int to, const RtfFont& font);

}   // namespace services
