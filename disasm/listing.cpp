/*
 * Builds the listing text from a Disassembler's image in two passes. Pass 1 calls
 * disasm_instruction row by row, keeping each row's address and its text with a blank label field,
 * while the decoder fills the label table. The labels are then sorted by address. Pass 2 walks the
 * rows and the sorted labels together and writes each name into the row at its address. The source
 * form keeps only the text from the label column on, defines labels that start no row by .EQU
 * lines, and puts ';' before its header and label-list lines.
 */
#include "disasm/listing.h"

#include "core/hex_text.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace disasm {
namespace {

constexpr const char* eol = "\r\n";
// The row number (4 characters), three spaces, the address from hex4, a space and the 12-character
// opcode field fill columns 0 to 23. The 8-space label field starts here, so "L0007:" and even
// "L10000:" fit in it.
constexpr std::size_t label_column = 24;   // column 25, counted from 0

struct Row {
    int address;
    std::string text;   // the whole listing row, label field blank
};

// The four last digits of the row number: row 10000 shows "0000".
std::string row_number_text(int row)
{
    const std::string s = "000" + std::to_string(row);
    return s.substr(s.size() - 4);
}

std::string make_row(const Disassembler& d, int row)
{
    std::string bytes;
    for (int i = 0; i < d.dis_length; ++i) {
        if (i > 0) bytes += ' ';
        bytes += core::hex2(d.dis_image[static_cast<std::uint16_t>(d.dis_addr + i)]);
    }
    // Four bytes as "ED 4C 12 34" take 11 characters, so padding to 12 puts the label field of
    // every row at label_column.
    bytes.resize(12, ' ');
    return row_number_text(row) + "   " + core::hex4(d.dis_addr) + " " + bytes + std::string(8, ' ')
           + d.dis_text;
}

struct RankedLabel {
    int address;
    std::string name;   // "L0007:"
    bool on_instruction = true;
};

std::vector<RankedLabel> rank_labels(const Disassembler& d)
{
    // Label numbers follow discovery order. Sorting indices by address lets index i keep the name
    // of label i + 1. disasm_label_ref adds no address twice, so the order has no ties.
    std::vector<int> order(d.dis_label_addrs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return d.dis_label_addrs[a] < d.dis_label_addrs[b]; });
    std::vector<RankedLabel> ranked;
    ranked.reserve(order.size());
    for (int i : order)
        ranked.push_back({d.dis_label_addrs[i], "L" + label_number_text(i + 1) + ":"});
    return ranked;
}

// A label starting no row (inside an instruction, or outside the rows) is not on an
// instruction; the source form defines it by an .EQU line instead.
void mark_labels_inside_instructions(std::vector<RankedLabel>& labels, const std::vector<Row>& rows)
{
    // Both lists ascend, so one index serves. A label passed over below a row's address lies
    // inside the previous instruction or below the first row, and the labels left after the last
    // row lie beyond it. Example: with rows at 0000h and 0003h, a label at 0001h is marked off.
    std::size_t k = 0;
    for (const Row& row : rows) {
        while (k < labels.size() && labels[k].address < row.address)
            labels[k++].on_instruction = false;
        if (k < labels.size() && labels[k].address == row.address) ++k;
        if (k >= labels.size()) break;
    }
    for (; k < labels.size(); ++k) labels[k].on_instruction = false;
}

void append_header(std::string& out, ListingForm form)
{
    if (form == ListingForm::listing) {
        const std::string rule(50, '-');
        out += rule + eol + "Z80 DISASSEMBLER LISTING" + eol
               + "Line   Addr Opcodes     Label   Instruction" + eol + rule + eol + eol;
    } else {
        const std::string rule = ";" + std::string(49, '-');
        out += rule + eol + ";Z80 DISASSEMBLER LISTING" + eol + ";Label  Instruction" + eol + rule
               + eol + eol;
    }
}

void append_label_list(std::string& out, ListingForm form, const Disassembler& d,
                       const std::vector<RankedLabel>& labels)
{
    const std::string mark = form == ListingForm::source ? ";" : "";
    const std::string rule = mark + std::string(form == ListingForm::source ? 44 : 45, '-');
    out += eol + rule + eol + mark + "LIST OF LABELS" + eol + mark
           + "Sorted by address:      Sorted by name:" + eol + rule + eol + eol;
    // The left column goes by address; the right column goes by label number, i + 1, with its
    // address in discovery order.
    for (std::size_t i = 0; i < labels.size(); ++i)
        out += mark + labels[i].name + "  " + core::hex4(labels[i].address) + std::string(12, ' ')
               + "L" + label_number_text(static_cast<int>(i) + 1) + ":  "
               + core::hex4(d.dis_label_addrs[i]) + eol;
}

}   // namespace

std::string disassemble_listing(Disassembler& d, ListingForm form, const ListingProgress* progress)
{
    const auto report = [&](const std::string& line1, const std::string& line2) {
        if (progress && progress->show) progress->show(line1, line2);
        if (progress && progress->yield) progress->yield();
    };
    // Clamping keeps the walk within the image. A size of 0 still decodes one row at address 0.
    const int size = std::clamp(d.dis_size, 0, 0x10000);
    // Labels of an earlier run are dropped, so numbering restarts at 1.
    d.clear_labels();

    // Pass 1: at least one row, also for an empty image.
    std::vector<Row> rows;
    d.dis_addr = 0;
    do {
        const int row = static_cast<int>(rows.size()) + 1;
        if (progress) report("Performing pass 1.", "Line  " + std::to_string(row));
        disasm_instruction(d);
        rows.push_back({d.dis_addr, make_row(d, row)});
        d.dis_addr += d.dis_length;
    } while (d.dis_addr < size);
    if (progress) report("Preparing listing.", "");

    std::vector<RankedLabel> labels = rank_labels(d);
    // Only the source form needs the marks. In the listing form such labels match no row and show
    // only in the label list.
    if (form == ListingForm::source) mark_labels_inside_instructions(labels, rows);

    std::string out;
    out.reserve(rows.size() * 48 + labels.size() * 80 + 512);
    append_header(out, form);
    if (form == ListingForm::source) {
        bool any = false;
        for (const RankedLabel& l : labels)
            if (!l.on_instruction) {
                out += l.name + "  .EQU " + core::asm_hex4(l.address) + "H" + eol;
                any = true;
            }
        if (any) out += eol;
    }

    // Pass 2: rows ascend, so one pointer walks the ranked labels.
    std::size_t k = 0;
    for (Row& row : rows) {
        while (k + 1 < labels.size() && labels[k].address < row.address) ++k;
        if (k < labels.size() && labels[k].address == row.address) {
            // The name overwrites the start of the 8 blank columns, so the instruction keeps its
            // column.
            row.text.replace(label_column, labels[k].name.size(), labels[k].name);
            if (k + 1 < labels.size()) ++k;
        }
        out += (form == ListingForm::source ? row.text.substr(label_column) : row.text) + eol;
    }
    if (!labels.empty()) append_label_list(out, form, d, labels);
    return out;
}

}   // namespace disasm
