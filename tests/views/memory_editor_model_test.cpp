/*
 * Tests the window-free functions behind the memory and ports editors. They cover the text of grid
 * lines, parsing typed entry text, moving the entry box with arrows and Enter, centring the view
 * on SP, mapping clicks to cells, wheel scrolling, and a typed port byte reaching IN devices. Each
 * test calls the model functions directly and compares their results with literal expected values.
 * counting_memory gives an image where each byte repeats its address's low byte, so the expected
 * hex digits can be read off the address.
 */
#include "shell/run/port_io.h"
#include "views/memory_editor_model.h"
#include "views/ports_editor_model.h"
#include "views/value_prompt.h"

#include <gtest/gtest.h>
#include <memory>

using namespace views;

namespace {

// Returns a full 64 KiB image where the byte at address a holds a & 0xFF. For example, 0x1234
// holds 0x34, so each grid line shows the same digits as its address.
std::unique_ptr<std::array<std::uint8_t, 0x10000>> counting_memory()
{
    auto m = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    for (std::size_t a = 0; a < m->size(); ++a) (*m)[a] = static_cast<std::uint8_t>(a);
    return m;
}

}   // namespace

TEST(MemoryGrid, LinesAreFormattedByteForByte)
{
    auto m = counting_memory();
    const MemorySnapshot s = take_memory_snapshot(*m, 0, 0);
    const std::string text = memory_grid_text(s, true);
    // The expected character column: bytes 00h to 0Fh are all below 32, so each of the 16 shows as
    // character 183.
    const std::string dot(1, static_cast<char>(183));
    std::string dots;
    for (int i = 0; i < 16; ++i) dots += dot;
    // Bytes below 32 as the middle dot; two blanks before the character column.
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  " + dots);
    EXPECT_EQ(
        memory_grid_line(0x0020, std::span<const std::uint8_t, 16>(m->data() + 0x20, 16), true),
        "0020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./");
    const std::string plain = memory_grid_text(s, false);
    // Each line is 6 address characters plus 16 times "XX ", which is 54. Sixteen lines with 15 CR
    // LF pairs between them give 16 × 54 + 30 = 894 characters.
    EXPECT_EQ(plain.size(), 16u * 54 + 15 * 2);   // 6 + 16 x 3 per line, CR LF between
    EXPECT_EQ(plain.substr(0, 54), "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
    EXPECT_NE(plain.back(), '\n');
    // The last view ends at FFFFh and reads nothing beyond it.
    const MemorySnapshot end = take_memory_snapshot(*m, max_top_row, 0);
    const std::string last = memory_grid_text(end, false);
    EXPECT_EQ(last.substr(last.rfind("\r\n") + 2),
              "FFF0: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ");
}

TEST(PortsGrid, LinesAreFormattedByteForByte)
{
    // Port p holds 255 - p, so the first line counts down from FF and the last line ends at 00.
    std::array<std::uint8_t, 256> ports{};
    for (int p = 0; p < 256; ++p)
        ports[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(255 - p);
    const std::string text = ports_grid_text(ports);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "00h:  FF FE FD FC FB FA F9 F8 F7 F6 F5 F4 F3 F2 F1 F0 ");
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2),
              "F0h:  0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00 ");
    // Same size rule as the memory grid: the "00h:  " prefix is also 6 characters wide.
    EXPECT_EQ(text.size(), 16u * 54 + 15 * 2);
}

TEST(GridEntry, TypedTextBecomesAByteOrNothing)
{
    // A value of -1 means the text is refused. The editor box and the prompt differ only on the
    // empty string.
    struct Case {
        const char* text;
        int editor;
        int prompt;
    };
    // "100" needs more than one byte and is refused. " 1" shows that a leading blank is refused,
    // not trimmed.
    const Case cases[] = {
        {"", 0x00, -1},   // an empty editor box writes 00; a prompt refuses it
        {"5", 0x05, 0x05},  {"7", 0x07, 0x07},  {"a7", 0xA7, 0xA7},
        {"ff", 0xFF, 0xFF}, {"0A", 0x0A, 0x0A}, {"G", -1, -1},
        {"1G", -1, -1},     {"100", -1, -1},    {" 1", -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(entry_value(k.text), k.editor);
        EXPECT_EQ(prompt_value(k.text), k.prompt);
    }
}

TEST(GridEntry, ArrowsAndEnterMoveTheBoxAndScrollTheMemoryView)
{
    // An EntryPlace is {top row of the view, line within the view, column}. Its address is (top +
    // line) × 16 + column.
    struct Case {
        const char* name;
        EntryPlace from;
        int max_top;
        int key;   // -1 Enter, else NavKey
        EntryPlace to;
    };
    const int enter = -1;
    const int left = int(NavKey::left), up = int(NavKey::up), right = int(NavKey::right),
              down = int(NavKey::down);
    // The ports rows pass max_top 0: 256 ports fill the 16 lines, so the view never scrolls and
    // moves wrap or stay instead.
    const Case cases[] = {
        {"left at column 0 stays", {5, 3, 0}, max_top_row, left, {5, 3, 0}},
        {"right at column 15 stays", {5, 3, 15}, max_top_row, right, {5, 3, 15}},
        {"up on line 0 scrolls up", {5, 0, 4}, max_top_row, up, {4, 0, 4}},
        {"up on line 0 of the first view stays", {0, 0, 4}, max_top_row, up, {0, 0, 4}},
        {"down on line 15 scrolls down", {5, 15, 4}, max_top_row, down, {6, 15, 4}},
        {"down on line 15 of the last view stays",
         {max_top_row, 15, 4},
         max_top_row,
         down,
         {max_top_row, 15, 4}},
        {"enter goes right", {5, 3, 4}, max_top_row, enter, {5, 3, 5}},
        {"enter at column 15 starts the next line", {5, 3, 15}, max_top_row, enter, {5, 4, 0}},
        {"enter on line 15 scrolls", {5, 15, 15}, max_top_row, enter, {6, 15, 0}},
        {"enter on FFFFh goes to FF00h",
         {max_top_row, 15, 15},
         max_top_row,
         enter,
         {max_top_row, 0, 0}},
        {"ports: down on line 15 stays", {0, 15, 2}, 0, down, {0, 15, 2}},
        {"ports: enter on FFh goes to 00h", {0, 15, 15}, 0, enter, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const EntryPlace to = k.key == enter ? advance_entry(k.from, k.max_top)
                                             : move_entry(k.from, NavKey(k.key), k.max_top);
        EXPECT_EQ(to, k.to);
    }
    // With address (top + line) × 16 + column, place {max_top_row, 0, 0} being FF00h makes
    // max_top_row equal to FF0h (4080).
    EXPECT_EQ(advance_entry({max_top_row, 15, 15}, max_top_row).address(), 0xFF00);
}

TEST(GridEntry, FocusSpPutsTheMarkerNearTheMiddle)
{
    struct Case {
        std::uint16_t sp;
        int top_row;
        int marker_line;
    };
    const Case cases[] = {
        {0x0108, 8, 8}, {0x0118, 10, 7}, {0x0005, 0, 0}, {0xFFFE, max_top_row, 15},
        {0x0088, 0, 8},   // 8.5 - 8 = 0.5 rounds to the even 0
        {0x0098, 2, 7},   // 1.5 rounds to 2
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sp);
        const int top = focus_sp_row(k.sp);
        EXPECT_EQ(top, k.top_row);
        ASSERT_TRUE(sp_cell(top, k.sp));
        EXPECT_EQ(sp_cell(top, k.sp)->row, k.marker_line);
    }
    EXPECT_EQ(sp_cell(max_top_row, 0xFFFF), (Cell{15, 15}));
    // A view with top row 1 covers 0010h to 010Fh, so 000Fh and 0110h are just outside it.
    EXPECT_FALSE(sp_cell(1, 0x000F));   // just before the view
    EXPECT_FALSE(sp_cell(1, 0x0110));   // just after it
}

TEST(GridEntry, ClicksOutsideTheByteCellsStartNothing)
{
    const GridGeometry g{42, 21, 12};   // address field 42 px, cells 21 px, lines 12 px
    struct Case {
        int x, y;
        std::optional<Cell> cell;
    };
    const Case cases[] = {
        {10, 5, std::nullopt},   // address column
        {42, 5, std::nullopt},   // the edge of the address field itself
        {43, 5, Cell{0, 0}},
        {42 + 21 * 15 + 20, 191, Cell{15, 15}},
        {42 + 21 * 16 + 1, 5, std::nullopt},   // character column
        {50, 16 * 12, std::nullopt},           // below the last line
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ',' << k.y);
        EXPECT_EQ(cell_at(g, k.x, k.y), k.cell);
    }
}

TEST(GridEntry, WheelMovesThreeRowsWithinTheRange)
{
    // A delta of -120 scrolls down three rows and +120 scrolls up three. 1 - 3 clamps to 0, and
    // 4079 + 3 = 4082 clamps to max_top_row (4080).
    EXPECT_EQ(wheel_row(10, -120), 13);
    EXPECT_EQ(wheel_row(10, 120), 7);
    EXPECT_EQ(wheel_row(1, 120), 0);
    EXPECT_EQ(wheel_row(4079, -120), max_top_row);
}

TEST(PortsEntry, TypedByteReachesTheInDevicesOnThatPort)
{
    std::array<std::uint8_t, 256> ports{};
    shell::PortDevices d;
    // Field use as the comments below show it: the first field switches the device on, the second
    // marks it as IN, the third is its port and the fourth its value.
    d.devices[0] = {true, true, 0x10, 1, -1};
    d.devices[1] = {true, false, 0x10, 2, -1};   // OUT device: unchanged
    d.devices[2] = {false, true, 0x10, 3, -1};   // switched off: unchanged
    d.devices[3] = {true, true, 0x10, 4, -1};
    // Only devices 0 and 3 are switched on, IN, and on port 10h. The function returns one number
    // for each device it reached and also stores the byte in the port array.
    EXPECT_EQ(enter_port_value(ports, d, 0x10, 0x5A), (std::vector<int>{1, 4}));
    EXPECT_EQ(ports[0x10], 0x5A);
    const int values[] = {0x5A, 2, 3, 0x5A};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(d.devices[static_cast<std::size_t>(n)].value, values[n]);
    // No device listens on port 11h, so nothing is reported.
    EXPECT_TRUE(enter_port_value(ports, d, 0x11, 7).empty());
}
