/*
 * Checks the two exports of a parsed help document. export_html produces a full page or a body
 * only, compared against golden files and fragments. export_rtf covers a character range of the
 * shown text in a given font. fixture reads files from the fixtures folder, and statements is a
 * minimal topic with one subtopic and one keywords line. The RTF expectations are built from a
 * fixed header, a paragraph prefix for each line and a group for each style.
 */
#include "services/help/help_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace services;

namespace {

std::string fixture(const std::string& name)
{
    const std::string path = std::string(CORVANTIS_FIXTURES) + "/help/" + name;
    // Binary mode keeps the CR LF line ends intact, which the golden comparisons depend on.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "fixture not found: " << path;
    // When the file is missing, the failure is recorded and an empty string comes back.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// These four lines give exactly two anchors: 0 for the topic and 1 for the subtopic, which the
// following LPRINT term shares.
const std::string statements =
    "<topic>Statements\r\n<subtopic>PRINT\r\nPRINT x\r\n<keywords1>LPRINT,\r\n";

}   // namespace

// The fixture holds a heading with "<", ">", "&" and both quotes, a subtopic with a
// leading dash, a comparison line, a code line with a TAB and runs of blanks, the
// three term shapes and a Latin-1 letter.
TEST(HelpExport, HtmlMatchesTheGoldenPagesOfTheFixture)
{
    const HelpDocument doc = parse_help_text(fixture("export_fixture.txt"));
    // false gives the whole page and true only the body, each compared against its own golden
    // file.
    EXPECT_EQ(export_html(doc, "Z80 Corvantis", "Help Topics", false),
              fixture("export_fixture.html"));
    EXPECT_EQ(export_html(doc, "Z80 Corvantis", "Help Topics", true),
              fixture("export_fixture_body.html"));
}

TEST(HelpExport, HtmlIsPlainAsciiUnderItsDeclaredCharset)
{
    const HelpDocument doc = parse_help_text(fixture("export_fixture.txt"));
    // The caption holds a Latin-1 é and the three markup characters; each must come out as an
    // entity, so every byte stays below 128.
    const std::string page = export_html(doc, "Z80 Corvantis", "Caf\xe9 <&>", false);
    EXPECT_NE(page.find("charset=iso-8859-1"), std::string::npos);
    for (const char c : page)
        ASSERT_LT(static_cast<unsigned char>(c), 128u) << "a byte outside ASCII";
    EXPECT_NE(page.find("<title>Z80 Corvantis Caf&#233; &lt;&amp;&gt;</title>"), std::string::npos);
}

TEST(HelpExport, HtmlContentsAndAnchorsFollowTheEntries)
{
    const std::string page = export_html(parse_help_text(statements), "Z80 Corvantis",
                                         "BASIC Compiler Reference Manual", false);
    // The topic links in colour #0000C8 and bold, and the subtopic in #0000E6. The keywords1 term
    // LPRINT links to anchor 1, the subtopic it follows.
    const std::string contents =
        "<br><b>Table Of Contents:</b>\r\n"
        "<br><br><a href='#0'><font color='#0000C8'><b>Statements</b></font></a>\r\n"
        "<br><a href='#1'><font color='#0000E6'>PRINT</font></a>,\r\n"
        "<a href='#1'><font color='#0000E6'>LPRINT</font></a>,\r\n"
        "</font>\r\n";
    EXPECT_NE(page.find(contents), std::string::npos) << page;
    // Each entry opens with an empty named anchor. The topic gets a bullet entity and underline,
    // and the topic's text ends with a non-breaking blank line.
    const std::string body =
        "<font face='Microsoft Sans Serif' size=-1>\r\n"
        "<a name='0'></a>\r\n"
        "<br><font color='#0000C8'><b>&#9679; <u>Statements</u></b></font>\r\n"
        "<a name='1'></a>\r\n"
        "<br><font color='#0000E6'>PRINT</font>\r\n"
        "<br>PRINT x\r\n"
        "<br>&nbsp;\r\n"
        "</font>\r\n</p>\r\n\r\n</td></tr>\r\n";
    EXPECT_NE(page.find(body), std::string::npos) << page;
}

TEST(HelpExport, HtmlOfAnEmptyDocumentIsTheFrameAlone)
{
    // A default document still yields the title block plus an empty contents block and an empty
    // body block.
    const std::string body = export_html(HelpDocument{}, "Z80 Corvantis", "Help Topics", true);
    EXPECT_EQ(body,
              "<p align='center'>\r\n<font face='Microsoft Sans Serif' size=+2><b>\r\n"
              "<br>Z80 Corvantis\r\n<br>Help Topics\r\n</b></font>\r\n</p>\r\n\r\n"
              "<p align='left'>\r\n<font face='Microsoft Sans Serif' size=-1>\r\n"
              "<br><b>Table Of Contents:</b>\r\n</font>\r\n</p>\r\n\r\n"
              "<p align='left'>\r\n<font face='Microsoft Sans Serif' size=-1>\r\n"
              "</font>\r\n</p>\r\n");
}

namespace {

// cf1 to cf5 in the expected texts pick the five colour entries after the leading empty one, in
// order.
const std::string rtf_head =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil DejaVu Sans;}"
    "{\\f1\\fmodern Lucida Console;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue200;\\red0\\green0\\blue230;\\red0\\green150\\blue200;"
    "\\red0\\green150\\blue0;\\red100\\green0\\blue200;}\r\n\\f0\\fs16\r\n";
// Every exported line opens with this paragraph reset and five tab stops.
const std::string par = "\\pard\\tx400\\tx600\\tx800\\tx1000\\tx1200";

std::string rtf(const std::string& file, int from, int to)
{
    // A font size of 8 points appears in the header as \fs16, since RTF counts half-points.
    return export_rtf(parse_help_text(file), from, to, {"DejaVu Sans", 8});
}

}   // namespace

TEST(HelpExport, RtfCarriesEveryStyleOfTheViewer)
{
    // The last line has no line break after it and is styled all the same.
    const std::string file =
        "<topic>Top\r\n<subtopic>Sub\r\n<style1>\tLD A,{1}\r\n<style2>Green\r\n"
        "<style3>Term: rest\r\nplain \\ caf\xe9\r\n<style3>Whole";
    const HelpDocument doc = parse_help_text(file);
    // Topic maps to cf1 bold underlined and subtopic to cf2. style1 is the second font in cf3,
    // indented by li200, with TAB as \tab. style2 is cf4, and style3 underlines in cf5 the part
    // before the colon, or the whole line if there is none. Braces and backslash are escaped, and
    // é becomes \'e9.
    EXPECT_EQ(rtf(file, 0, static_cast<int>(doc.shown_text.size())),
              rtf_head + par + " {\\cf1\\b\\ul Top}\\par\r\n" + par + " {\\cf2 Sub}\\par\r\n" + par
                  + "\\li200 {\\f1\\cf3 \\tab LD A,\\{1\\}}\\par\r\n" + par
                  + " {\\cf4 Green}\\par\r\n" + par + " {\\cf5\\ul Term}: rest\\par\r\n" + par
                  + " plain \\\\ caf\\'e9\\par\r\n" + par + " {\\cf5\\ul Whole}}");
}

TEST(HelpExport, RtfOfASelectionHoldsOnlyTheSelectedCharacters)
{
    // Shown text: "Top" 0-2, break 3-4, "Term: rest" 5-14, break 15-16, "next" 17-20.
    const std::string file = "<topic>Top\r\n<style3>Term: rest\r\nnext";
    struct Case {
        int from, to;
        std::string body;
    };
    // Ranges are half-open. For 1..7 that is "op", the break at 3-4 and "Te"; a cut term keeps its
    // style group. 15..17 takes only the break, giving an empty paragraph.
    const Case cases[] = {
        {1, 7, par + " {\\cf1\\b\\ul op}\\par\r\n" + par + " {\\cf5\\ul Te}"},
        {7, 12, par + " {\\cf5\\ul rm}: r"},
        {12, 19, par + " est\\par\r\n" + par + " ne"},
        {15, 17, par + " \\par\r\n"},   // the line break alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        // Every range closes the document with the one brace opened in the header.
        EXPECT_EQ(rtf(file, c.from, c.to), rtf_head + c.body + "}");
    }
}
