/*
 * Checks the templates of the interactive assembler editor and the InstructionBuilder that fills
 * them. A template such as "LD r, n" holds placeholders. Some are filled from a picker with pick,
 * and the others from a Keypad entry with accept, which checks the entry against the range of its
 * placeholder. The filled text must assemble: once for every template and choice, for worked
 * examples, and for relative jumps, whose displacement bytes are checked.
 */
#include "asmedit/interactive_templates.h"
#include "interactive_test_support.h"

#include <gmock/gmock.h>

#include <functional>
#include <set>

namespace {

using namespace asmedit;

// One keypad entry: the mode it is typed in and its text.
struct Entry {
    KeypadMode mode;
    const char* text;
};

// Typical and extreme keypad entries of each keypad placeholder; "L001" is the
// label of the first line.
std::vector<Entry> entries_for(const std::string& p)
{
    using enum KeypadMode;
    // The ranges below are n 0 to 255, d −128 to 127, nn 0 to 65535 or a label, and e −126 to 129
    // or a label. For e, hex 81 is 129 and −7E is −126.
    if (p == "n") return {{hex, "0"}, {hex, "FF"}, {dec, "255"}};
    if (p == "d") return {{hex, "7F"}, {hex, "-80"}, {dec, "-128"}, {dec, "127"}};
    if (p == "nn") return {{hex, "ABC"}, {hex, "FFFF"}, {dec, "65535"}, {lab, "L001"}};
    return {{hex, "81"}, {hex, "-7E"}, {dec, "129"}, {dec, "-126"}, {lab, "L001"}};   // e
}

// The labels of a fresh listing, L001..L030.
std::vector<std::string> fresh_labels()
{
    std::vector<std::string> labels;
    // Zero-padded to three digits: 7 gives L007 and 12 gives L012.
    for (int i = 1; i <= 30; ++i) labels.push_back((i < 10 ? "L00" : "L0") + std::to_string(i));
    return labels;
}

// Every instruction a template can give: each picker choice, and the keypad
// entries above, for every placeholder in turn.
void fill_all(const InstructionBuilder& b, std::vector<std::string>& out)
{
    // placeholder() gives the next unfilled placeholder; an empty one means the instruction is
    // complete and is collected.
    const std::string p = b.placeholder();
    if (p.empty()) {
        out.push_back(b.lininst);
        return;
    }
    if (is_keypad_placeholder(p)) {
        for (const Entry& e : entries_for(p)) {
            // Each branch works on a copy, so every entry or choice starts from the same partly
            // filled builder.
            InstructionBuilder next = b;
            next.keypad = {e.text, e.mode};
            // Only L001 is offered as a label, matching the entries_for label.
            ASSERT_TRUE(next.accept({"L001"})) << b.lininst << " with " << e.text;
            fill_all(next, out);
        }
        return;
    }
    int cells = 0;
    for (const std::string& choice : picker_choices(p)) {
        // Empty picker cells are skipped. The count below requires each picker placeholder to have
        // at least one real choice.
        if (choice.empty()) continue;
        ++cells;
        InstructionBuilder next = b;
        ASSERT_TRUE(next.pick(choice));
        fill_all(next, out);
    }
    ASSERT_GT(cells, 0) << "no choice for " << p << " in " << b.lininst;
}

TEST(InteractiveTemplates, EveryTemplateFilledFromItsPickersAssembles)
{
    int templates = 0;
    std::set<std::string> groups;
    std::vector<std::string> instructions;
    for (const TemplateGroup& g : template_groups()) {
        groups.insert(g.name);
        for (const char* t : g.templates) {
            ++templates;
            InstructionBuilder b;
            b.start(t);
            fill_all(b, instructions);
        }
    }
    // Each template is counted once: 145 in all, across 12 groups.
    EXPECT_EQ(templates, 145);
    EXPECT_EQ(groups.size(), 12u);
    ASSERT_GT(instructions.size(), 1000u);
    for (const std::string& instruction : instructions) {
        SCOPED_TRACE(instruction);
        // One instruction at a time: the relative jumps reach L001 and their own distances.
        const assembler::Assembly a = interactive_test::assemble("\t.ORG 0100H\r\nL001:\tNOP\r\n\t"
                                                                 + instruction + "\r\n\t.END\r\n");
        EXPECT_EQ(a.error_count, 0) << interactive_test::errors_of(a);
        // No placeholder may be left in a finished instruction.
        EXPECT_TRUE(first_placeholder(instruction).empty());
    }
}

TEST(InteractiveTemplates, PlaceholdersAreFilledInOrder)
{
    // Placeholders are found left to right. Register names such as BC and the F in AF' are not
    // placeholders, so "EX AF, AF'" has none.
    const std::pair<const char*, const char*> cases[] = {
        {"LD (IX+d), n", "d"}, {"JR NZ, e", "e"},  {"LD  (nn), A", "nn"}, {"LD B, q", "q"},
        {"EX AF, AF'", ""},    {"IM 1", ""},       {"ADD A, s", "s"},     {"LD dd, (nn)", "dd"},
        {"RST p", "p"},        {"LD A, (BC)", ""},
    };
    for (const auto& [text, placeholder] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(first_placeholder(text), placeholder);
    }
}

// The worked examples: a template, the picker choices and keypad entries in turn.
TEST(InteractiveTemplates, BuilderGivesTheInstructionOfItsChoices)
{
    using enum KeypadMode;
    struct Step {
        const char* pick;   // picker choice, or null for a keypad entry
        Entry entry;
    };
    struct Case {
        const char* templ;
        std::vector<Step> steps;
        const char* result;
        // The line number of a label that accept reports, or 0 when no label was entered.
        int label_line;
    } cases[] = {
        {"LD r, n", {{"B", {}}, {nullptr, {hex, "5"}}}, "LD B, 05H", 0},
        {"LD r, n", {{"B", {}}, {nullptr, {hex, "FF"}}}, "LD B, 0FFH", 0},
        {"JP cc, nn", {{"NZ", {}}, {nullptr, {lab, "L012"}}}, "JP NZ, L012", 12},
        {"LD dd, nn", {{"HL", {}}, {nullptr, {dec, "1000"}}}, "LD HL, 1000", 0},
        {"LD  (nn), A", {{nullptr, {hex, "1234"}}}, "LD  (1234H), A", 0},
        {"LD (IY+d), n", {{nullptr, {hex, "-80"}}}, "LD (IY-80H), n", 0},
        {"LD (IX+d), n", {{nullptr, {dec, "-5"}}, {nullptr, {dec, "7"}}}, "LD (IX-5), 7", 0},
        {"ADD A, s", {{"(IX+d)", {}}, {nullptr, {hex, "05"}}}, "ADD A, (IX+05H)", 0},
        {"ADD A, s", {{"r", {}}, {"C", {}}}, "ADD A, C", 0},
        {"BIT b, (IY+d)", {{"7", {}}, {nullptr, {hex, "0"}}}, "BIT 7, (IY+00H)", 0},
        {"JR e", {{nullptr, {hex, "5"}}}, "JR $+05H", 0},
        {"DJNZ e", {{nullptr, {dec, "-126"}}}, "DJNZ $-126", 0},
        {"JR C, e", {{nullptr, {lab, "L003"}}}, "JR C, L003", 3},
    };
    const std::vector<std::string> labels = fresh_labels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        InstructionBuilder b;
        b.start(c.templ);
        int label_line = 0;
        for (const Step& s : c.steps) {
            if (s.pick) {
                EXPECT_TRUE(b.pick(s.pick));
                continue;
            }
            b.keypad = {s.entry.text, s.entry.mode};
            // accept gives no value when it refuses the entry, otherwise the line of the label
            // entered or 0. A hex entry starting with a letter gets a leading zero: FF becomes
            // 0FFH.
            const std::optional<int> used = b.accept(labels);
            ASSERT_TRUE(used) << s.entry.text;
            if (*used) label_line = *used;
        }
        EXPECT_EQ(b.lininst, c.result);
        // "LD (IY+d), n" gets only its d here, so the n is left and complete() is false.
        EXPECT_EQ(b.complete(), first_placeholder(c.result).empty());
        EXPECT_EQ(label_line, c.label_line);
    }
}

TEST(InteractiveTemplates, KeypadEntriesAreCheckedAgainstTheirPlaceholder)
{
    using enum KeypadMode;
    struct Case {
        const char* placeholder;
        Entry entry;
        const char* text;    // null: refused
        const char* after;   // the entry left on the keypad
    } cases[] = {
        {"n", {hex, "A"}, "0AH", "0A"},           {"n", {hex, "-"}, nullptr, "0-"},
        {"n", {dec, "255"}, "255", "255"},        {"n", {dec, "256"}, nullptr, "256"},
        {"n", {dec, "007"}, nullptr, "007"},      {"n", {lab, "L001"}, nullptr, "L001"},
        {"nn", {hex, "ABC"}, "0ABCH", "0ABC"},    {"nn", {hex, "FFFF"}, "0FFFFH", "FFFF"},
        {"nn", {dec, "65536"}, nullptr, "65536"}, {"d", {hex, "80"}, nullptr, "80"},
        {"d", {hex, "-8"}, "-08H", "-08"},        {"d", {hex, "-81"}, nullptr, "-81"},
        {"d", {dec, "-128"}, "-128", "-128"},     {"d", {dec, "0128"}, nullptr, "0128"},
        {"d", {dec, "-0"}, nullptr, "-0"},        {"d", {lab, "L001"}, nullptr, "L001"},
        {"e", {hex, "81"}, "$+81H", "81"},        {"e", {hex, "82"}, nullptr, "82"},
        {"e", {hex, "-7E"}, "$-7EH", "-7E"},      {"e", {hex, "-7F"}, nullptr, "-7F"},
        {"e", {dec, "129"}, "$+129", "129"},      {"e", {dec, "130"}, nullptr, "130"},
        {"e", {dec, "-126"}, "$-126", "-126"},    {"e", {dec, "-127"}, nullptr, "-127"},
        {"e", {lab, "L999"}, nullptr, "L999"},    {"nn", {lab, "L5"}, nullptr, "L5"},
        {"nn", {lab, "L030"}, "L030", "L030"},
    };
    const std::vector<std::string> labels = fresh_labels();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placeholder) + " " + c.entry.text);
        // keypad_accept may rewrite the entry on the keypad: hex A is left as 0A and accepted as
        // 0AH, and −8 is left as −08. Refused entries are checked in the after column too.
        Keypad k{c.entry.text, c.entry.mode};
        const std::optional<Accepted> a = keypad_accept(k, c.placeholder, labels);
        // The e limits hold in both modes: 81h and 129 are accepted, 82h and 130 refused; −7Eh and
        // −126 are accepted, −7Fh and −127 refused. Decimal with a leading zero, −0 and labels not
        // in the list are refused.
        ASSERT_EQ(a.has_value(), c.text != nullptr);
        if (a) {
            EXPECT_EQ(a->text, c.text);
        }
        EXPECT_EQ(k.entry, c.after);
    }
}

TEST(InteractiveTemplates, KeypadKeysEditTheEntryAndMode)
{
    using enum KeypadMode;
    struct Case {
        Entry before;
        std::vector<int> keys;
        Entry after;
    } cases[] = {
        {{lab, "L12"}, {10}, {hex, "12A"}},   // a letter drops the "L"
        {{hex, "12"}, {key::label}, {lab, "L12"}},
        {{lab, "L12"}, {key::label}, {hex, "12"}},
        {{hex, "L12"}, {key::minus}, {hex, "L12"}},   // "-" leaves a label alone
        {{hex, "-12"}, {key::label}, {hex, "-12"}},   // "L" leaves a negative alone
        {{dec, "-12"}, {key::minus}, {dec, "12"}},
        {{dec, "12"}, {key::minus}, {dec, "-12"}},
        {{dec, "12345"}, {6, 15}, {hex, "12345"}},   // five characters at most
        {{dec, "12"}, {key::hex, key::lab}, {lab, "12"}},
        {{hex, "12"}, {key::clear, 3}, {hex, "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.text);
        Keypad k{c.before.text, c.before.mode};
        // Keys are pressed in order on the same keypad. The existing notes give each case's rule,
        // and mode and text are both compared.
        for (int key : c.keys) keypad_press(k, key);
        EXPECT_EQ(k.entry, c.after.text);
        EXPECT_EQ(k.keypad_mode, c.after.mode);
    }
}

// The distance typed for "e" counts from the jump's own address, so the saved
// text assembles to that jump, not to a jump towards the absolute address.
TEST(InteractiveTemplates, RelativeJumpDistanceAssemblesToTheIntendedTarget)
{
    using enum KeypadMode;
    struct Case {
        const char* templ;
        Entry entry;
        std::uint8_t opcode, displacement;
    } cases[] = {
        {"JR e", {hex, "05"}, 0x18, 0x03},  {"JR e", {hex, "81"}, 0x18, 0x7F},
        {"JR e", {hex, "-7E"}, 0x18, 0x80}, {"JR e", {dec, "2"}, 0x18, 0x00},
        {"DJNZ e", {dec, "0"}, 0x10, 0xFE}, {"DJNZ e", {dec, "-126"}, 0x10, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " " + c.entry.text);
        InstructionBuilder b;
        b.start(c.templ);
        b.keypad = {c.entry.text, c.entry.mode};
        // The label list is empty because only numeric distances are typed here.
        ASSERT_TRUE(b.accept({}));
        const assembler::Assembly a =
            interactive_test::assemble("\t.ORG 4000H\r\n\t" + b.lininst + "\r\n");
        ASSERT_EQ(a.error_count, 0) << b.lininst << interactive_test::errors_of(a);
        EXPECT_EQ(a.image[0x4000], c.opcode);
        EXPECT_EQ(a.image[0x4001], c.displacement);
    }
}

TEST(InteractiveTemplates, EmptyPickerCellsAndWrongStepsChangeNothing)
{
    InstructionBuilder b;
    b.start("PUSH qq");
    // An empty picker cell is refused and the template is unchanged.
    EXPECT_FALSE(b.pick(""));
    EXPECT_EQ(b.lininst, "PUSH qq");
    EXPECT_FALSE(b.accept({}));   // a picker placeholder takes no keypad entry
    b.start("LD r, n");
    ASSERT_TRUE(b.pick("A"));
    // The current placeholder is n, a keypad one, so a picker choice is refused.
    EXPECT_FALSE(b.pick("B"));   // "n" comes from the keypad
    b.keypad = {"", KeypadMode::hex};
    // An empty entry is refused and n stays in the text.
    EXPECT_FALSE(b.accept({}));   // an empty entry is no answer
    EXPECT_EQ(b.lininst, "LD A, n");
}

}   // namespace
