/*
 * Runs the assembler's two passes and the bookkeeping they share. Pass 1 reads each source line,
 * decrypting protected lines and stripping comments, and defines the line's label. It turns the
 * instruction into a pattern key plus up to three operand expressions, sizes it and moves pc.
 * Lines that need encoding store their step and expressions in a compact byte pool. Pass 2 replays
 * that pool in line order, evaluates the expressions once every label can have a value, and
 * appends the bytes. Errors are kept one per line and merged into source order before the outputs
 * are written.
 */
#include "asm/assembly_run.h"
#include "asm/pattern_table.h"
#include "asm/source_text.h"

#include <algorithm>
#include <cstring>

namespace assembler {
namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The operand names that stand for themselves in a pattern, in any case.
bool is_register_or_condition(std::string_view t)
{
    // At most three characters, as in "AF'", are upper-cased into a fixed buffer.
    if (t.size() > 3) return false;
    char u[3] = {0, 0, 0};
    for (std::size_t i = 0; i < t.size(); ++i) u[i] = upper(t[i]);
    const std::string_view up(u, t.size());
    // The empty name is listed, so an empty operand counts as one and adds nothing to the pattern:
    // "(IX)" gives the key "(IX)" with no expression.
    static constexpr std::string_view names[] = {"",   "A", "B",  "C",  "D",  "E",  "H",  "L",
                                                 "I",  "R", "BC", "DE", "HL", "SP", "AF", "AF'",
                                                 "NZ", "Z", "NC", "PO", "PE", "P",  "M"};
    for (std::string_view n : names)
        if (n.size() == up.size() && (n.empty() || (n[0] == up[0] && n == up))) return true;
    return false;
}

bool is_byte_register(std::string_view up)
{
    return up.size() == 1 && std::string_view("ABCDEHL").find(up[0]) != std::string_view::npos;
}

std::string line_progress(int line)
{
    return "Line  " + std::to_string(line);
}

// True when the text holds " EQU " or " .EQU " in any case. Looks around each
// "Q", so a line is scanned once.
bool has_equ_word(std::string_view t)
{
    // Starting at 2 and stopping two short keeps t[i-2] and t[i+2] in range. The word must be
    // followed by a blank, so an EQU at the very end of the text is not found.
    for (std::size_t i = 2; i + 2 < t.size(); ++i) {
        if (upper(t[i]) != 'Q' || upper(t[i - 1]) != 'E' || upper(t[i + 1]) != 'U'
            || t[i + 2] != ' ')
            continue;
        // An EQU at the very start has no blank before it and is not matched.
        if (t[i - 2] == ' ' || (t[i - 2] == '.' && i >= 3 && t[i - 3] == ' ')) return true;
    }
    return false;
}

// Alternative directive names.
std::string directive_alias(const std::string& m)
{
    // Every alias begins with '.' or 'D', so other names return at once.
    if (m.empty() || (m[0] != '.' && m[0] != 'D')) return m;
    if (same_text(m, ".ORG")) return "ORG";
    if (same_text(m, ".EQU")) return "EQU";
    if (same_text(m, ".DB") || same_text(m, "DEFB") || same_text(m, ".DEFB")) return "DB";
    if (same_text(m, ".DW") || same_text(m, "DEFW") || same_text(m, ".DEFW")) return "DW";
    if (same_text(m, ".DS") || same_text(m, "DEFS") || same_text(m, ".DEFS")) return "DS";
    if (same_text(m, ".END")) return "END";
    return m;
}

struct Cut {
    std::string head, tail;
    bool had_comma = false;
};

// Cuts t at its first comma outside strings into head and tail, both trimmed.
Cut cut_at_comma(std::string_view t)
{
    const std::size_t p = find_comma_outside_strings(t);
    // had_comma tells a missing tail from an empty one after a trailing comma.
    if (p == std::string_view::npos) return {std::string(trim(t)), {}, false};
    return {std::string(trim(t.substr(0, p))), std::string(trim(t.substr(p + 1))), true};
}

// DB and DW lists: a quoted string longer than one character becomes one
// quoted item per character.
std::string normalise_data_list(const std::string& list)
{
    // Commas are searched for in blank_strings' copy, but items are cut from the original at the
    // same positions.
    const std::string blanked = blank_strings(list);
    std::string out;
    out.reserve(list.size() + 8);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = blanked.find(',', start);
        const std::string_view item = trim(std::string_view(list).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        // The size must be over 3, so a one-character string such as 'A' stays as it is. "HI"
        // becomes 'H','I'.
        const bool quoted = item.size() > 3 && item.front() == item.back()
                            && (item.front() == '\'' || item.front() == '"');
        // A comma goes before every item but the first, even after an empty first item: ",5" stays
        // ",5".
        if (!out.empty() || start > 0) out += ',';
        if (quoted) {
            for (std::size_t i = 1; i + 1 < item.size(); ++i) {
                if (i > 1) out += ',';
                out += '\'';
                out += item[i];
                out += '\'';
            }
        } else {
            out += item;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}   // namespace

std::string shown_pattern(std::string_view pattern)
{
    std::string out;
    for (char c : pattern) {
        if (c == '*') out += "\xB1<num>";
        else out += c;
    }
    return out;
}

void AssemblyRun::show(const std::string& label1, const std::string& label2) const
{
    // Progress is shown only in interactive runs that have a show callback.
    if (interactive && progress.show) progress.show(label1, label2);
}

void AssemblyRun::yield() const
{
    if (progress.yield) progress.yield();
}

void AssemblyRun::report(int line, std::string_view message)
{
    LineRecord& r = record(line);
    ++out.error_count;
    // A line is reported only while it is handled: its message is the last one.
    LineError* e = nullptr;
    if (r.has_error) {
        // The search runs from the back, because lines are handled in order. A second report on
        // the same line replaces the entry's text, but error_count counts both.
        for (auto it = out.errors.rbegin(); it != out.errors.rend() && !e; ++it)
            if (it->line == line) e = &*it;
    }
    if (!e) e = &out.errors.emplace_back();
    r.has_error = true;
    e->line = line;
    // Messages share one pool; each entry keeps its offset and length.
    e->begin = static_cast<std::uint32_t>(out.error_texts.size());
    e->size = static_cast<std::uint32_t>(message.size());
    out.error_texts += message;
}

namespace {

// What pass 2 reads of a line it handles: its step in two bytes, then its three
// expressions, each after its length (one byte, or 255 and four more).
void put_text(std::string& pool, std::string_view text)
{
    // Lengths under 255 take one byte. 255 means a four-byte little-endian length follows, so a
    // 300-character text starts 255, 2Ch, 01h, 0, 0.
    if (text.size() < 255) {
        pool += static_cast<char>(text.size());
    } else {
        pool += static_cast<char>(255);
        const auto n = static_cast<std::uint32_t>(text.size());
        for (int i = 0; i < 4; ++i) pool += static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    pool += text;
}

std::string_view take_text(std::string_view pool, std::size_t& at)
{
    // The pool has no markers, so reads must match the order and layout put_text wrote.
    std::size_t n = static_cast<unsigned char>(pool[at++]);
    if (n == 255) {
        n = 0;
        for (int i = 0; i < 4; ++i)
            n |= std::size_t(static_cast<unsigned char>(pool[at++])) << (8 * i);
    }
    const std::string_view text = pool.substr(at, n);
    at += n;
    return text;
}

}   // namespace

void AssemblyRun::keep_for_pass2()
{
    // The layout is the step, low byte first, then the three args in order; take_from_pass2 reads
    // the same layout.
    m_pass2_args += static_cast<char>(cur.step & 0xFF);
    m_pass2_args += static_cast<char>(cur.step >> 8);
    for (const std::string& a : cur.args) put_text(m_pass2_args, a);
}

void AssemblyRun::take_from_pass2()
{
    // m_pass2_read moves forward across calls, so each kept line must be taken once, in the order
    // it was kept. pass2_line skips lines without to_pass2 for that reason.
    const auto low = static_cast<unsigned char>(m_pass2_args[m_pass2_read]);
    const auto high = static_cast<unsigned char>(m_pass2_args[m_pass2_read + 1]);
    cur.step = static_cast<std::uint16_t>(low | high << 8);
    m_pass2_read += 2;
    for (std::string& a : cur.args) a.assign(take_text(m_pass2_args, m_pass2_read));
}

void AssemblyRun::read_lines()
{
    std::size_t count = 0;
    std::size_t label_lines = 0;   // an upper bound of the labels, for the symbol index
    std::string_view line;
    // A line counts as possibly labelled when it begins with a letter or an underscore, as in
    // pass1_line's label test.
    for (SourceLines lines(source); lines.next(line); ++count)
        label_lines +=
            !line.empty() && ((upper(line[0]) >= 'A' && upper(line[0]) <= 'Z') || line[0] == '_');
    // What the assembly keeps is taken first, the passes' working tables after it: what
    // those free at the end of pass 2 is room for the listing. The bytes of a program
    // fill at most the 64 KB of memory, unless ORG goes back over them.
    out.lines.resize(count);
    out.code.reserve(std::min<std::size_t>(source.size(), 0x10000));
    out.symbols.reserve(label_lines + options.predefined_labels.size());
    symbols.reserve(label_lines + options.predefined_labels.size() + 16);
}

void AssemblyRun::operand_rule(std::string_view t, std::string& expression)
{
    std::string& p = cur.pattern;
    // A parenthesised operand keeps its parentheses in the key: "(HL)" gives "(HL)", and "(1234h)"
    // gives "(*)" with the expression 1234h.
    const bool parenthesised = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    if (parenthesised) {
        p += '(';
        t = trim(t.substr(1, t.size() - 2));
    }
    auto index_register = [&t] {
        return t.size() >= 2 && upper(t[0]) == 'I' && (upper(t[1]) == 'X' || upper(t[1]) == 'Y');
    };
    // IXH, IXL, IYH and IYL are tested first, because the next test would also take the IX of IXH.
    // The half is written in lower case, as in "IXh".
    if (index_register() && t.size() >= 3 && (upper(t[2]) == 'H' || upper(t[2]) == 'L')) {
        p += 'I';
        p += upper(t[1]);
        p += upper(t[2]) == 'H' ? 'h' : 'l';
        t = trim(t.substr(3));
    }
    // What remains after IX or IY is the displacement: "(IX+5)" gives the key "(IX*)" with the
    // expression "+5".
    if (index_register()) {
        p += 'I';
        p += upper(t[1]);
        t = trim(t.substr(2));
    }
    if (is_register_or_condition(t)) {
        for (char c : t) p += upper(c);
        expression.clear();
    } else {
        p += '*';
        expression = std::string(t);
    }
    if (parenthesised) p += ')';
}

void AssemblyRun::build_pattern(std::string op1, std::string op2, std::string op3)
{
    cur.pattern = cur.mnemonic;
    cur.args[0] = op1;
    cur.args[1] = op2;
    cur.args[2] = op3;
    if (!op1.empty()) {
        cur.pattern += ' ';
        const std::string& p = cur.pattern;
        if (same_text(p, "SET ") || same_text(p, "BIT ") || same_text(p, "RES ")
            || same_text(p, "IM ")) {
            // Bit numbers and modes are part of the key, so they are known in pass 1.
            cur.pattern += std::to_string(eval(op1));
            cur.args[0].clear();
        } else {
            operand_rule(op1, cur.args[0]);
        }
        if (!op2.empty()) {
            cur.pattern += ',';
            // After "OUT (C),", the second operand is copied into the key in upper case instead of
            // going through operand_rule.
            if (same_text(cur.pattern, "OUT (C),")) {
                cur.pattern += to_upper(op2);
                cur.args[1].clear();
            } else {
                operand_rule(op2, cur.args[1]);
            }
        }
    }
    // When the first operand was a register and the second an expression, the expression moves to
    // args[0], as in "LD A,5". check_operands then reads it as v1.
    if (!cur.args[1].empty() && cur.args[0].empty()) {
        cur.args[0] = std::move(cur.args[1]);
        cur.args[1].clear();
    }
    if (!op3.empty()) {
        cur.pattern += ',';
        const std::string up = to_upper(op3);
        // A byte register becomes part of the key; anything else is a * whose text stays in
        // args[2].
        if (is_byte_register(up)) {
            cur.pattern += up;
            cur.args[2].clear();
        } else {
            cur.pattern += '*';
        }
    }
}

void AssemblyRun::parse_instruction(std::string_view field)
{
    const std::size_t blank = field.find(' ');
    // Upper-cased and mapped through the aliases, so ".db" and "defb" both give DB.
    cur.mnemonic = directive_alias(to_upper(field.substr(0, blank)));
    const std::string_view operands =
        blank == std::string_view::npos ? std::string_view{} : trim(field.substr(blank));
    // Two cuts give at most three operands; the third keeps any further commas, which the DB and
    // DW join below restores.
    Cut first = cut_at_comma(operands);
    Cut second = cut_at_comma(first.tail);
    std::string op1 = std::move(first.head), op2 = std::move(second.head);
    std::string op3 = std::move(second.tail);
    if (same_text(cur.mnemonic, "DB") || same_text(cur.mnemonic, "DW")) {
        // Joined again at the commas that were there, so "DB 1," keeps its empty item.
        std::string joined = op1;
        if (first.had_comma) joined += "," + op2;
        if (second.had_comma) joined += "," + op3;
        op1 = normalise_data_list(joined);
        op2.clear();
        op3.clear();
    }
    build_pattern(std::move(op1), std::move(op2), std::move(op3));
}

void AssemblyRun::pass1_line(int line, std::string_view source_line)
{
    if (interactive) {
        show("Performing pass 1.", line_progress(line));
        yield();
    }
    LineRecord& r = record(line);
    r.address = pc;
    cur = WorkingFields{};
    // Only lines that begin with protected_prefix are decrypted before the comment is stripped.
    std::string text = source_line.compare(0, protected_prefix.size(), protected_prefix) == 0
                           ? strip_comment(scrambler.decrypt_line(source_line))
                           : strip_comment(source_line);
    int label_position = 0;
    if (!text.empty()) {
        // An indented EQU line loses its leading blanks, so its first word is still taken as the
        // label: "  X EQU 5" defines X.
        if (has_equ_word(text)) text.erase(0, text.find_first_not_of(' '));
        std::string_view field = text;
        const char first = text[0];
        if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_') {
            const std::size_t blank = text.find(' ');
            cur.label = to_upper(std::string_view(text).substr(0, blank));
            // A trailing colon is dropped, so "LOOP:" and "LOOP" name the same label.
            if (cur.label.back() == ':') cur.label.pop_back();
            field = blank == std::string::npos ? std::string_view{}
                                               : std::string_view(text).substr(blank);
            // The label starts at invalid_number until it is given a value below.
            label_position = symbols.append_new(cur.label, line, invalid_number);
            if (label_position == 0) {
                // A duplicate label ends the line: it is neither sized nor kept for pass 2, so pc
                // does not move.
                report(line, "Duplicate label.");
                return;
            }
        }
        field = trim(field);
        if (!field.empty()) parse_instruction(field);
    }
    if (label_position > 0) {
        // An EQU label takes its value now when it can. Otherwise pass 2 sets it, finding the
        // label by the name kept in args[1].
        if (same_text(cur.pattern, "EQU *")) {
            cur.args[1] = cur.label;   // pass 2 finds the label by this name
            const std::int32_t v = eval(cur.args[0]);
            if (v < invalid_number) symbols.at(label_position).value = v;
        } else {
            // Any other label takes its line's address.
            symbols.at(label_position).value = pc;
        }
    }
    size_instruction(*this, line);
    // Only what pass 2 reads is kept: a line without instruction, or refused, has done.
    if (!r.has_error && cur.step != no_step) {
        r.to_pass2 = true;
        keep_for_pass2();
    }
}

void AssemblyRun::pass2_line(int line)
{
    if (interactive) {
        show("Performing pass 2.", line_progress(line));
        yield();
    }
    LineRecord& r = record(line);
    // Every line records where its bytes start, even a line with none: the listing and the image
    // take a line's byte count as the gap to the next code_begin.
    r.code_begin = static_cast<std::uint32_t>(out.code.size());
    if (!r.to_pass2) return;
    take_from_pass2();
    cur.values[0] = cur.values[1] = cur.values[2] = 0;
    // pc goes back to the line's pass-1 address, so "$" has the same value as in pass 1.
    pc = r.address;
    encode_line(line);
}

void AssemblyRun::encode_line(int line)
{
    LineRecord& r = record(line);
    if (cur.step == equ_step) {
        const std::int32_t v = eval(cur.args[0]);
        // The pass-1 value of the label is replaced by one that may use labels defined later.
        const int s = symbols.find_label(cur.args[1]);
        if (v == invalid_number)
            report_value(line, cur.args[0],
                         "Invalid argument of the EQU directive. '" + cur.args[0] + "'");
        else if (s > 0) symbols.at(s).value = v;
        else report(line, "Label missing. '" + cur.args[1] + "'");
    } else if (cur.step != db_step && cur.step != dw_step) {
        for (int k = 0; k < 3; ++k) {
            if (cur.args[k].empty()) continue;
            // The first invalid expression is reported and the rest are skipped.
            cur.values[k] = eval(cur.args[k]);
            if (cur.values[k] == invalid_number) {
                report_value(line, cur.args[k],
                             "Invalid argument of the instruction. '" + cur.args[k] + "'");
                break;
            }
        }
    }
    if (r.has_error) return;
    const std::size_t begin = out.code.size();
    // The bytes stay only when the line has no error afterwards.
    if (!encode_instruction(*this, line) || r.has_error) {
        out.code.resize(begin);
        return;
    }
    // Bytes past FFFFh have no place in the image: the line is refused whole.
    const std::int64_t last = std::int64_t(r.address) + std::int64_t(out.code.size() - begin) - 1;
    if (out.code.size() > begin && last > 0xFFFF) {
        out.code.resize(begin);
        report(line, "Invalid address of the instruction. '" + hex_with_h(last)
                         + "' (0-FFFFh value expected)");
    }
}

void AssemblyRun::run_pass1(std::string_view text)
{
    source = assembled_text(text);
    yield();
    show("Loading source file.", "");
    if (interactive) yield();
    // The image is filled first, so addresses that no line writes hold the fill byte.
    out.image.fill(static_cast<std::uint8_t>(options.obj_fill & 0xFF));
    for (const auto& [name, value] : options.predefined_labels)
        if (symbols.find_label(name) == 0) symbols.append(name, 0, value);
    scrambler.crypt_reset();
    read_lines();
    yield();
    const int count = static_cast<int>(out.lines.size());
    SourceLines lines(source);
    std::string_view line;
    for (int i = 1; i <= count && lines.next(line); ++i) {
        pass1_line(i, line);
        // code_end keeps the highest pc reached; an ORG going back does not lower it.
        out.code_end = std::max(out.code_end, pc);
    }
}

void AssemblyRun::run(std::string_view text)
{
    run_pass1(text);
    yield();
    // The messages of pass 1 come first; with those of pass 2 they go in source order.
    const std::size_t pass1_errors = out.errors.size();
    const int count = static_cast<int>(out.lines.size());
    for (int i = 1; i <= count; ++i) pass2_line(i);
    std::inplace_merge(
        out.errors.begin(), out.errors.begin() + static_cast<std::ptrdiff_t>(pass1_errors),
        out.errors.end(), [](const LineError& a, const LineError& b) { return a.line < b.line; });
    // What only the passes use goes before the listing is made.
    std::string().swap(m_pass2_args);
    symbols.release_index();
    yield();
    write_outputs(*this);
}

}   // namespace assembler
