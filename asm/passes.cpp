#include "asm/assembly_run.h"
#include "asm/pattern_table.h"
#include "asm/source_text.h"

#include <algorithm>
#include <cstring>

namespace assembler {
namespace {

// The editor control appends this marker line when it saves bookmarks.
constexpr std::string_view marks_line_tag = "'quillmarn_bookmarks_and_breakpoints_info:";

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The operand names that stand for themselves in a pattern, in any case.
bool is_register_or_condition(std::string_view t)
{
    if (t.size() > 3) return false;
    char u[3] = {0, 0, 0};
    for (std::size_t i = 0; i < t.size(); ++i) u[i] = upper(t[i]);
    const std::string_view up(u, t.size());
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
    for (std::size_t i = 2; i + 2 < t.size(); ++i) {
        if (upper(t[i]) != 'Q' || upper(t[i - 1]) != 'E' || upper(t[i + 1]) != 'U'
            || t[i + 2] != ' ')
            continue;
        if (t[i - 2] == ' ' || (t[i - 2] == '.' && i >= 3 && t[i - 3] == ' ')) return true;
    }
    return false;
}

// Alternative directive names.
std::string directive_alias(const std::string& m)
{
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
    if (p == std::string_view::npos) return {std::string(trim(t)), {}, false};
    return {std::string(trim(t.substr(0, p))), std::string(trim(t.substr(p + 1))), true};
}

// DB and DW lists: a quoted string longer than one character becomes one
// quoted item per character.
std::string normalise_data_list(const std::string& list)
{
    const std::string blanked = blank_strings(list);
    std::string out;
    out.reserve(list.size() + 8);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = blanked.find(',', start);
        const std::string_view item = trim(std::string_view(list).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        const bool quoted = item.size() > 3 && item.front() == item.back()
                            && (item.front() == '\'' || item.front() == '"');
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
    if (interactive && progress.show) progress.show(label1, label2);
}

void AssemblyRun::yield() const
{
    if (progress.yield) progress.yield();
}

void AssemblyRun::read_lines(std::string_view source)
{
    const char* const begin = source.data();
    const char* const end = begin + source.size();
    out.lines.reserve(static_cast<std::size_t>(std::count(begin, end, '\n'))
                      + static_cast<std::size_t>(std::count(begin, end, '\r')) + 1);
    std::size_t label_lines = 0;   // an upper bound of the labels, for the symbol index
    for (const char* p = begin; p < end;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* stop = nl ? nl : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)));
        const char* line_end = cr ? cr : stop;
        label_lines += line_end > p && upper(*p) >= 'A' && upper(*p) <= 'Z';
        out.lines.emplace_back().text.assign(p, std::size_t(line_end - p));
        // CR LF is one line end; a lone CR or LF is one too.
        p = cr && cr + 1 == nl ? nl + 1 : line_end + 1;
    }
    if (!out.lines.empty() && out.lines.back().text.find(marks_line_tag) != std::string::npos)
        out.lines.pop_back();
    symbols.reserve(label_lines + options.predefined_labels.size() + 16);
    entries.assign(out.lines.size(), nullptr);
}

void AssemblyRun::operand_rule(std::string_view t, std::string& expression)
{
    std::string& p = cur.pattern;
    const bool parenthesised = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    if (parenthesised) {
        p += '(';
        t = trim(t.substr(1, t.size() - 2));
    }
    auto index_register = [&t] {
        return t.size() >= 2 && upper(t[0]) == 'I' && (upper(t[1]) == 'X' || upper(t[1]) == 'Y');
    };
    if (index_register() && t.size() >= 3 && (upper(t[2]) == 'H' || upper(t[2]) == 'L')) {
        p += 'I';
        p += upper(t[1]);
        p += upper(t[2]) == 'H' ? 'h' : 'l';
        t = trim(t.substr(3));
    }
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
            if (same_text(cur.pattern, "OUT (C),")) {
                cur.pattern += to_upper(op2);
                cur.args[1].clear();
            } else {
                operand_rule(op2, cur.args[1]);
            }
        }
    }
    if (!cur.args[1].empty() && cur.args[0].empty()) {
        cur.args[0] = std::move(cur.args[1]);
        cur.args[1].clear();
    }
    if (!op3.empty()) {
        cur.pattern += ',';
        const std::string up = to_upper(op3);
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
    cur.mnemonic = directive_alias(to_upper(field.substr(0, blank)));
    const std::string_view operands =
        blank == std::string_view::npos ? std::string_view{} : trim(field.substr(blank));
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

void AssemblyRun::pass1_line(int line)
{
    if (interactive) {
        show("Performing pass 1.", line_progress(line));
        yield();
    }
    LineRecord& r = record(line);
    r.address = pc;
    cur = WorkingFields{};
    if (r.text.compare(0, protected_prefix.size(), protected_prefix) == 0)
        r.plain = scrambler.decrypt_line(r.text);
    std::string text = strip_comment(r.plain.empty() ? r.text : r.plain);
    int label_position = 0;
    if (!text.empty()) {
        if (has_equ_word(text)) text.erase(0, text.find_first_not_of(' '));
        std::string_view field = text;
        const char first = text[0];
        if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_') {
            const std::size_t blank = text.find(' ');
            cur.label = to_upper(std::string_view(text).substr(0, blank));
            if (cur.label.back() == ':') cur.label.pop_back();
            field = blank == std::string::npos ? std::string_view{}
                                               : std::string_view(text).substr(blank);
            label_position = symbols.append_new(cur.label, line, invalid_number);
            if (label_position == 0) {
                report(line, "Duplicate label.");
                return;
            }
        }
        field = trim(field);
        if (!field.empty()) parse_instruction(field);
    }
    if (label_position > 0) {
        if (same_text(cur.pattern, "EQU *")) {
            cur.args[1] = cur.label;   // pass 2 finds the label by this name
            const std::int32_t v = eval(cur.args[0]);
            if (v < invalid_number) symbols.at(label_position).value = v;
        } else {
            symbols.at(label_position).value = pc;
        }
    }
    size_instruction(*this, line);
    if (!cur.pattern.empty()) {
        r.pattern = std::move(cur.pattern);
        for (int k = 0; k < 3; ++k) r.args[k] = std::move(cur.args[k]);
    }
}

void AssemblyRun::pass2_line(int line)
{
    if (interactive) {
        show("Performing pass 2.", line_progress(line));
        yield();
    }
    LineRecord& r = record(line);
    if (r.has_error || r.pattern.empty()) return;
    // The line's pattern and expressions are lent to the working fields and
    // given back afterwards.
    cur.values[0] = cur.values[1] = cur.values[2] = 0;
    std::swap(cur.pattern, r.pattern);
    for (int k = 0; k < 3; ++k) std::swap(cur.args[k], r.args[k]);
    pc = r.address;
    encode_line(line);
    std::swap(cur.pattern, r.pattern);
    for (int k = 0; k < 3; ++k) std::swap(cur.args[k], r.args[k]);
}

void AssemblyRun::encode_line(int line)
{
    LineRecord& r = record(line);
    if (same_text(cur.pattern, "EQU *")) {
        const std::int32_t v = eval(cur.args[0]);
        const int s = symbols.find_label(cur.args[1]);
        if (v == invalid_number)
            report_value(line, cur.args[0],
                         "Invalid argument of the EQU directive. '" + cur.args[0] + "'");
        else if (s > 0) symbols.at(s).value = v;
        else report(line, "Label missing. '" + cur.args[1] + "'");
    } else if (!same_text(cur.pattern, "DB *") && !same_text(cur.pattern, "DW *")) {
        for (int k = 0; k < 3; ++k) {
            if (cur.args[k].empty()) continue;
            cur.values[k] = eval(cur.args[k]);
            if (cur.values[k] == invalid_number) {
                report_value(line, cur.args[k],
                             "Invalid argument of the instruction. '" + cur.args[k] + "'");
                break;
            }
        }
    }
    if (r.has_error) return;
    std::string bytes = encode_instruction(*this, line);
    if (r.has_error) return;
    // Bytes past FFFFh have no place in the image: the line is refused whole.
    const std::int64_t last = std::int64_t(r.address) + std::int64_t(bytes.size() + 1) / 3 - 1;
    if (!bytes.empty() && last > 0xFFFF) {
        report(line, "Invalid address of the instruction. '" + hex_with_h(last)
                         + "' (0-FFFFh value expected)");
        return;
    }
    r.opcodes = std::move(bytes);
}

void AssemblyRun::run_pass1(std::string_view source)
{
    yield();
    show("Loading source file.", "");
    if (interactive) yield();
    out.image.fill(static_cast<std::uint8_t>(options.obj_fill & 0xFF));
    for (const auto& [name, value] : options.predefined_labels)
        if (symbols.find_label(name) == 0) symbols.append(name, 0, value);
    scrambler.crypt_reset();
    read_lines(source);
    yield();
    const int count = static_cast<int>(out.lines.size());
    for (int i = 1; i <= count; ++i) {
        pass1_line(i);
        out.code_end = std::max(out.code_end, pc);
    }
}

void AssemblyRun::run(std::string_view source)
{
    run_pass1(source);
    yield();
    const int count = static_cast<int>(out.lines.size());
    for (int i = 1; i <= count; ++i) pass2_line(i);
    yield();
    write_outputs(*this);
}

}   // namespace assembler
