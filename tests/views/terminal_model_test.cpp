/*
 * Tests the terminal model's helpers on PortDevices. They parse typed hex and decimal answers into
 * bytes, queue bytes with a display kind and render that queue, and turn output bytes into shown
 * text, with the line state carried between appends in an OutputLine. They also switch the
 * terminals off. A parse returns either every byte of the line or nullopt for the whole line.
 */
#include "shell/run/port_io.h"
#include "views/terminal_model.h"

#include <gtest/gtest.h>

using namespace views;

TEST(TerminalSend, HexAnswers)
{
    struct Case {
        const char* answer;
        std::optional<std::string> bytes;
    };
    // Items may be padded with spaces and have one or two hex digits in either case. One leading
    // or trailing comma is tolerated, but an empty item between others, three digits, a non-hex
    // character or a line with no items rejects the whole line.
    const Case cases[] = {
        {" 1 , a ,FF ", std::string("\x01\x0A\xFF", 3)},
        {",41,", std::string("A")},
        {"41,,42", std::nullopt},
        {"1FF", std::nullopt},
        {",", std::nullopt},
        {"   ", std::nullopt},
        {"G1", std::nullopt},
        {",,41", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        EXPECT_EQ(parse_hex_bytes(k.answer), k.bytes);
    }
}

TEST(TerminalSend, DecimalAnswers)
{
    struct Case {
        const char* answer;
        std::optional<std::string> bytes;
    };
    // &H and &O prefixes read hex and octal, and each value must lie in 0..255 after rounding. An
    // empty item or one out-of-range value rejects every byte.
    const Case cases[] = {
        {"65,66", std::string("AB")},
        {"2.5,3.5", std::string("\x02\x04", 2)},   // halves go to the even neighbour
        {"x", std::string(1, '\0')},               // no number reads as 0
        {"&H41, &O101", std::string("AA")},
        {"255", std::string("\xFF")},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"1e30", std::nullopt},
        {"65,1e300", std::nullopt},   // nothing of the line is sent
        {"65,,66", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        EXPECT_EQ(parse_dec_bytes(k.answer), k.bytes);
    }
}

TEST(TerminalQueue, DisplayGroupsTextRunsAndShowsBytesByKind)
{
    struct Part {
        std::string bytes;
        char kind;
    };
    struct Case {
        const char* name;
        std::vector<Part> parts;
        const char* shown;
    };
    // Adjacent text parts are shown as one quoted run without escaping quotes or commas. Hex bytes
    // show as two upper-case digits and decimal bytes without leading zeros, all joined by commas.
    const Case cases[] = {
        {"empty", {}, ""},
        {"text, hex, dec, text",
         {{"AB", queued::text}, {"\x0D", queued::hex}, {"\x0A", queued::dec}, {"C", queued::text}},
         "\"AB\",0D,10,\"C\""},
        {"comma and quote inside a run", {{"A,\"B", queued::text}}, "\"A,\"B\""},
        {"hex 2Ch and decimal 44", {{",", queued::hex}, {",", queued::dec}}, "2C,44"},
        {"two runs around a hex byte",
         {{"x", queued::text}, {"A", queued::hex}, {"y", queued::text}},
         "\"x\",41,\"y\""},
        {"decimal without leading zeros",
         {{std::string(1, '\0'), queued::dec}, {"\x07", queued::dec}},
         "0,7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        shell::PortDevices d;
        for (const Part& p : k.parts) queue_bytes(d, p.bytes, p.kind);
        // queue_bytes stores one kind per queued byte, so both containers must stay the same
        // length.
        EXPECT_EQ(d.interm_queue.size(), d.interm_kinds.size());
        EXPECT_EQ(queue_display(d.interm_queue, d.interm_kinds), k.shown);
    }
}

TEST(TerminalOutput, LineEndsAndControlBytes)
{
    OutputLine line;
    // CR LF, a lone LF and a lone CR each end exactly one line.
    EXPECT_EQ(output_text("a\r\nb\nc\rd", line, 80), QStringLiteral("a\nb\nc\nd"));
    // Starting from a state left by a CR, the LF that opens the next append is not taken as a
    // second line end.
    line = {'\r', 0};
    EXPECT_EQ(output_text("\nx", line, 80), QStringLiteral("x"));   // CR LF over two appends
    line = {};
    // A tab and byte E9h pass through as characters, while control byte 01h and 7Fh show as a
    // middle dot (U+00B7).
    EXPECT_EQ(output_text(std::string("\t\x01\x7F\xE9", 4), line, 80),
              QString(QStringLiteral("\t")) + QChar(0xB7) + QChar(0xB7) + QChar(0xE9));
}

TEST(TerminalOutput, ALongLineGoesOnInTheNextAtTheColumnLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> appends;
        int columns;
        QString shown;
    };
    // Wrapping inserts a line break after the column limit. A line end right at the limit adds no
    // empty line, and the column count carries across appends and restarts after a line end.
    const Case cases[] = {
        {"one append", {"abcdefg"}, 3, QStringLiteral("abc\ndef\ng")},
        {"a line end at the limit adds no empty line", {"abc\r\nd"}, 3, QStringLiteral("abc\nd")},
        {"the column carries over appends", {"ab", "cd", "e"}, 3, QStringLiteral("abc\nde")},
        {"a line end starts the count anew", {"ab\ncdef"}, 3, QStringLiteral("ab\ncde\nf")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OutputLine line;
        QString shown;
        for (const std::string& a : k.appends) shown += output_text(a, line, k.columns);
        EXPECT_EQ(shown, k.shown);
    }
}

TEST(TerminalSwitch, OffEmptiesAndResetsThePort)
{
    shell::PortDevices d;
    d.outterm_on = d.interm_on = true;
    d.outterm_port = d.interm_port = 9;
    d.outterm_text.append("abc");
    queue_bytes(d, "xy", queued::text);
    switch_output_off(d);
    switch_input_off(d);
    EXPECT_FALSE(d.outterm_on || d.interm_on);
    EXPECT_EQ(d.outterm_port + d.interm_port, 0);
    EXPECT_TRUE(d.outterm_text.empty() && d.interm_queue.empty() && d.interm_kinds.empty());
}
