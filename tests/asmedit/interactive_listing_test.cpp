/*
 * Checks InteractiveListing, a list of 1-based lines that each hold a label Lnnn, an instruction
 * and a label_used flag. append fills the line after the last instruction; insert_line and
 * delete_line move all three fields together. source_text turns the listing into assembler source
 * with CR LF line ends, and the last tests assemble that source and run it on a core::Machine.
 */
#include "asmedit/interactive_listing.h"
#include "interactive_test_support.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using asmedit::InteractiveListing;

// Collects the instruction column in line order, for checks by index.
std::vector<std::string> instructions(const InteractiveListing& l)
{
    std::vector<std::string> out;
    for (const asmedit::ListingLine& line : l.lines()) out.push_back(line.instruction);
    return out;
}

TEST(InteractiveListing, StartsWithThirtyEmptyLabelledLines)
{
    InteractiveListing l;
    // A fresh listing has 30 lines; each add_lines call adds ten and listing_reset goes back to
    // 30.
    ASSERT_EQ(l.line_count(), 30);
    EXPECT_EQ(l.line(1).label, "L001");
    EXPECT_EQ(l.line(30).label, "L030");
    EXPECT_EQ(l.last_instruction_line(), 0);
    l.add_lines();
    EXPECT_EQ(l.line_count(), 40);
    EXPECT_EQ(l.line(40).label, "L040");
    l.listing_reset();
    EXPECT_EQ(l.line_count(), 30);
    EXPECT_EQ(l.line(30).label, "L030");
}

TEST(InteractiveListing, AppendFillsTheLineAfterTheLastInstruction)
{
    InteractiveListing l;
    // append returns true only when it had to add a line at the end.
    EXPECT_FALSE(l.append("NOP"));   // into line 1, no new line
    EXPECT_FALSE(l.append("HALT"));
    EXPECT_EQ(l.line_count(), 30);
    EXPECT_EQ(l.line(2).instruction, "HALT");
    l.update_line(30, "RET");
    EXPECT_TRUE(l.append("EI"));   // the last line is taken: a new line at the end
    ASSERT_EQ(l.line_count(), 31);
    EXPECT_EQ(l.line(31).label, "L031");
    EXPECT_EQ(l.line(31).instruction, "EI");
}

TEST(InteractiveListing, LineOperationsMoveLabelInstructionAndFlagTogether)
{
    InteractiveListing l;
    l.append("NOP");
    l.append("JP L001");
    l.set_label_used(1);
    // The inserted line gets the next unused number, L031, and the old lines keep their labels, so
    // "JP L001" still names its target.
    EXPECT_TRUE(l.insert_line(1));
    EXPECT_EQ(l.line(1).label, "L031");
    EXPECT_EQ(l.line(2).label, "L001");
    EXPECT_TRUE(l.line(2).label_used);
    EXPECT_EQ(l.line(3).instruction, "JP L001");
    EXPECT_TRUE(l.delete_line(1));
    EXPECT_EQ(l.line(1).label, "L001");
    EXPECT_TRUE(l.line(1).label_used);
    EXPECT_EQ(l.line_count(), 30);
    EXPECT_FALSE(l.delete_line(31));   // past the end: ignored
    EXPECT_FALSE(l.insert_line(0));
    EXPECT_EQ(l.line_count(), 30);

    // A one-line listing keeps its line: only the instruction goes.
    while (l.line_count() > 1) l.delete_line(2);
    l.delete_line(1);
    ASSERT_EQ(l.line_count(), 1);
    EXPECT_EQ(l.line(1).label, "L001");
    EXPECT_EQ(l.line(1).instruction, "");
}

// Three digits would give the 1000th label the name of the first.
TEST(InteractiveListing, LabelsPast999KeepAllTheirDigits)
{
    InteractiveListing l;
    // 30 lines plus 97 × 10 gives 1000 lines; the next call gives 1010.
    for (int i = 0; i < 97; ++i) l.add_lines();   // 1000 lines
    l.add_lines();
    EXPECT_EQ(l.line(1000).label, "L1000");
    EXPECT_EQ(l.line(1010).label, "L1010");
    std::set<std::string> names;
    for (const auto& line : l.lines()) names.insert(line.label);
    // The set has as many names as the listing has lines, so no two labels are equal.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(l.line_count()));
}

TEST(InteractiveListing, SourceWritesUsedLabelsAndClosesWithEnd)
{
    InteractiveListing l;
    l.append("LD B, 05H");
    l.append("DJNZ L002");
    l.set_label_used(2);
    l.append("HALT");
    const shell::Result<std::string> s = l.source_text();
    ASSERT_TRUE(s);
    // A label with its colon is written only where label_used is set; the other lines start with a
    // tab, and a closing .END is added.
    EXPECT_EQ(*s.value, "\tLD B, 05H\r\nL002:\tDJNZ L002\r\n\tHALT\r\n\t.END\r\n");

    InteractiveListing ended;
    ended.append(".ORG 0100H");
    ended.append(".END");
    // The listing already ends in .END, so none is added.
    EXPECT_EQ(*ended.source_text().value, "\t.ORG 0100H\r\n\t.END\r\n");

    InteractiveListing empty;
    const shell::Result<std::string> none = empty.source_text();
    // An empty listing is refused with a notice, not an error.
    EXPECT_FALSE(none);
    EXPECT_EQ(none.message, "Interactive Assembler Editor is empty.");
    EXPECT_EQ(none.kind, shell::MsgKind::notice);
}

// Lines after the last instruction were left out whatever their labels, so a
// jump to such a line named a label the source never defined.
TEST(InteractiveListing, ReferencedLabelAfterTheLastInstructionIsWritten)
{
    InteractiveListing l;
    l.append("JP L005");
    l.set_label_used(5);
    l.append("HALT");
    const shell::Result<std::string> s = l.source_text();
    ASSERT_TRUE(s);
    // The used label L005 comes after the last instruction and is written on a line with an empty
    // instruction, so the jump assembles.
    EXPECT_EQ(*s.value, "\tJP L005\r\n\tHALT\r\nL005:\t\r\n\t.END\r\n");
    const assembler::Assembly a = interactive_test::assemble(*s.value);
    EXPECT_EQ(a.error_count, 0) << interactive_test::errors_of(a);
}

// Deleting the line of a used label left its references behind.
TEST(InteractiveListing, ReferenceToADeletedLabelIsRefused)
{
    InteractiveListing l;
    l.append("NOP");
    l.append("JP L001");
    l.set_label_used(1);
    l.delete_line(1);
    const shell::Result<std::string> s = l.source_text();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message,
              "The instruction of line 1 refers to the label L001, which is no longer in the "
              "listing.");
    // A reference to a label no longer in the listing is refused with error style.
    EXPECT_EQ(s.style, platform::MsgStyle::error);
}

TEST(InteractiveListing, ReferencesAreWholeLabelNames)
{
    using asmedit::referenced_labels;
    // Only whole names count: an L followed by digits. The register L, the number 1000 and a
    // $-relative operand are no labels.
    EXPECT_THAT(referenced_labels("JP NZ, L012"), testing::ElementsAre("L012"));
    EXPECT_THAT(referenced_labels("LD HL, (L1000)"), testing::ElementsAre("L1000"));
    EXPECT_THAT(referenced_labels("LD L, 05H"), testing::IsEmpty());
    EXPECT_THAT(referenced_labels("LD HL, 1000"), testing::IsEmpty());
    EXPECT_THAT(referenced_labels("JR $+05H"), testing::IsEmpty());
}

TEST(InteractiveListing, SavedListingAssemblesAndRuns)
{
    // A = 3 * 5 by a DJNZ loop back to its own label.
    InteractiveListing l;
    l.append("LD B, 05H");
    l.append("LD A, 00H");
    l.append("ADD A, 03H");
    l.append("DJNZ L003");
    l.set_label_used(3);
    // JR and LD A,0FFH take two bytes each, so $+4 lands on HALT and A keeps its product.
    l.append("JR $+04H");   // over the next instruction
    l.append("LD A, 0FFH");
    l.append("HALT");
    const shell::Result<std::string> s = l.source_text();
    ASSERT_TRUE(s);
    const assembler::Assembly a = interactive_test::assemble(*s.value);
    ASSERT_EQ(a.error_count, 0) << interactive_test::errors_of(a);
    core::Machine m;
    ASSERT_TRUE(interactive_test::run_to_halt(a, m));
    // The loop runs five times: A = 5 × 3 = 15 and DJNZ leaves B at 0.
    EXPECT_EQ(m.reg_a, 15);
    EXPECT_EQ(m.reg_b, 0);
    // Index 6 is the seventh line. set_label_used moved no instruction.
    EXPECT_EQ(instructions(l)[6], "HALT");
}

}   // namespace
