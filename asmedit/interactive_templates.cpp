/*
 * Holds the instruction templates and fills their placeholders one at a time. first_placeholder
 * finds the next lower-case word, pick puts a fixed choice in its place, and the keypad functions
 * build and check a typed number or label for the others. An InstructionBuilder keeps the
 * instruction text and its keypad between calls: start comes first, then pick or accept until no
 * placeholder is left. keypad_press only edits the entry and mode. keypad_accept alone checks and
 * formats the entry, zero-filling short hexadecimal entries in place.
 */
#include "asmedit/interactive_templates.h"

#include "core/hex_text.h"

#include <charconv>

namespace asmedit {

// The table is a function-local static, built on the first call and shared by every later one.
const std::array<TemplateGroup, 12>& template_groups()
{
    static const std::array<TemplateGroup, 12> groups = {{
        {"Assembler Directives", {".ORG nn", ".END"}},
        {"8-Bit Load Group",
         {"LD r, q",      "LD r, n",      "LD r, (HL)",   "LD r, (IX+d)", "LD r, (IY+d)",
          "LD (HL), r",   "LD (IX+d), r", "LD (IY+d), r", "LD (HL), n",   "LD (IX+d), n",
          "LD (IY+d), n", "LD A, (BC)",   "LD A, (DE)",   "LD A, (nn)",   "LD (BC), A",
          "LD (DE), A",   "LD  (nn), A",  "LD A, I",      "LD A, R",      "LD I, A",
          "LD R, A"}},
        {"16-Bit Load Group",
         {"LD dd, nn",   "LD IX, nn",   "LD IY, nn",   "LD HL, (nn)", "LD dd, (nn)",
          "LD IX, (nn)", "LD IY, (nn)", "LD (nn), HL", "LD (nn), dd", "LD (nn), IX",
          "LD (nn), IY", "LD SP, HL",   "LD SP, IX",   "LD SP, IY",   "PUSH qq",
          "PUSH IX",     "PUSH IY",     "POP qq",      "POP IX",      "POP IY"}},
        {"Exchange, Block Transfer, Block Search Groups",
         {"EX DE, HL", "EX AF, AF'", "EXX", "EX (SP), HL", "EX (SP), IX", "EX (SP), IY", "LDI",
          "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR"}},
        {"8-Bit Arithmetic and Logical Group",
         {"ADD A, s", "ADC A, s", "SUB s", "SBC A, s", "AND s", "OR s", "XOR s", "CP s", "INC m",
          "DEC m"}},
        {"General Purpose Arithmetic, CPU Control Groups",
         {"DAA", "CPL", "NEG", "CCF", "SCF", "NOP", "HALT", "DI", "EI", "IM 0", "IM 1", "IM 2"}},
        {"16-Bit Arithmetic Group",
         {"ADD HL, ss", "ADC HL, ss", "SBC HL, ss", "ADD IX, pp", "ADD IY, rr", "INC ss", "INC IX",
          "INC IY", "DEC ss", "DEC IX", "DEC IY"}},
        {"Rotate and Shift Group",
         {"RLCA", "RLA", "RRCA", "RRA", "RLC m", "RL m", "RRC m", "RR m", "SLA m", "SRA m", "SRL m",
          "RLD", "RRD"}},
        {"Bit Set, Reset and Test Group",
         {"BIT b, r", "BIT b, (HL)", "BIT b, (IX+d)", "BIT b, (IY+d)", "SET b, r", "SET b, (HL)",
          "SET b, (IX+d)", "SET b, (IY+d)", "RES b, r", "RES b, (HL)", "RES b, (IX+d)",
          "RES b, (IY+d)"}},
        {"Jump Group",
         {"JP nn", "JP cc, nn", "JR e", "JR C, e", "JR NC, e", "JR Z, e", "JR NZ, e", "JP (HL)",
          "JP (IX)", "JP (IY)", "DJNZ e"}},
        {"Call and Return Group",
         {"CALL nn", "CALL cc, nn", "RET", "RET cc", "RETI", "RETN", "RST p"}},
        {"Input and Output Group",
         {"IN A, (n)", "IN r, (C)", "INI", "INIR", "IND", "INDR", "OUT (n), A", "OUT (C), r",
          "OUTI", "OTIR", "OUTD", "OTDR"}},
    }};
    return groups;
}

std::string first_placeholder(std::string_view instruction)
{
    std::string found;
    // Only commas and lower-case letters are kept, so the upper-case mnemonic, registers and
    // hexadecimal digits already filled in drop out: "LD (IX+d), n" gives "d,n", and "JR NZ, e"
    // gives ",e".
    for (char c : instruction)
        if (c == ',' || (c >= 'a' && c <= 'z')) found += c;
    // A leading comma means the first operand is already complete, so the second operand's letters
    // are the placeholder: ",e" becomes "e", and "," (from "LD A, I") becomes "", a complete
    // instruction.
    if (!found.empty() && found[0] == ',') found.erase(0, 1);
    // Only the letters before the next comma count: "d,n" becomes "d", leaving "n" for after d is
    // filled.
    if (const std::size_t comma = found.find(','); comma != std::string::npos) found.erase(comma);
    return found;
}

bool is_keypad_placeholder(std::string_view p)
{
    return p == "n" || p == "d" || p == "nn" || p == "e";
}

std::array<std::string, 8> picker_choices(std::string_view p)
{
    if (p == "r" || p == "q") return {"B", "C", "D", "E", "H", "L", "A", ""};
    if (p == "p") return {"00H", "08H", "10H", "18H", "20H", "28H", "30H", "38H"};
    if (p == "cc") return {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
    if (p == "b") return {"0", "1", "2", "3", "4", "5", "6", "7"};
    if (p == "ss" || p == "dd") return {"BC", "DE", "HL", "SP", "", "", "", ""};
    if (p == "pp") return {"BC", "DE", "IX", "SP", "", "", "", ""};
    if (p == "rr") return {"BC", "DE", "IY", "SP", "", "", "", ""};
    if (p == "qq") return {"BC", "DE", "HL", "AF", "", "", "", ""};
    // Choices may themselves hold placeholders: picking "r" for "ADD A, s" gives "ADD A, r", whose
    // next placeholder is "r".
    if (p == "s") return {"r", "n", "(HL)", "(IX+d)", "(IY+d)", "", "", ""};
    if (p == "m") return {"r", "(HL)", "(IX+d)", "(IY+d)", "", "", "", ""};
    // Any other placeholder, the keypad ones included, gets eight empty cells.
    return {};
}

std::string replace_all(std::string text, std::string_view what, std::string_view with)
{
    // An empty pattern would match everywhere and never advance, so the text comes back unchanged.
    if (what.empty()) return text;
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

const char* keypad_caption(int k)
{
    static const char* captions[key::count] = {"0", "1", "2",   "3",   "4",   "5",   "6",     "7",
                                               "8", "9", "A",   "B",   "C",   "D",   "E",     "F",
                                               "-", "L", "HEX", "DEC", "LAB", "CLR", "ACCEPT"};
    // An index outside 0..22 gets an empty caption instead of reading past the table.
    return k >= 0 && k < key::count ? captions[k] : "";
}

void keypad_press(Keypad& k, int pressed)
{
    std::string& e = k.entry;
    // The prefixes are read before the key is handled, so each branch sees the entry as it was.
    const bool starts_l = !e.empty() && e[0] == 'L';
    const bool starts_minus = !e.empty() && e[0] == '-';
    if (pressed >= 0 && pressed <= 9) {
        // The five-character cap counts a leading 'L' or '-' too, so "-" leaves room for four
        // digits.
        if (e.size() < 5) e += static_cast<char>('0' + pressed);
    } else if (pressed >= 10 && pressed <= 15) {
        // A hexadecimal letter cannot be part of a label, so a leading 'L' is dropped and the
        // entry becomes a plain hexadecimal number.
        if (starts_l) e.erase(0, 1);
        if (e.size() < 5) e += static_cast<char>('A' + pressed - 10);
        k.keypad_mode = KeypadMode::hex;
    } else if (pressed == key::minus) {
        // The minus key toggles a leading '-', but it is never put in front of a label.
        if (starts_minus) e.erase(0, 1);
        else if (!starts_l) e.insert(0, 1, '-');
    } else if (pressed == key::label) {
        // The L key toggles the label prefix. Adding it switches to label mode and removing it
        // switches back to hexadecimal. A negative entry gets no prefix.
        if (starts_l) {
            e.erase(0, 1);
            k.keypad_mode = KeypadMode::hex;
        } else if (!starts_minus) {
            e.insert(0, 1, 'L');
            k.keypad_mode = KeypadMode::lab;
        }
    } else if (pressed == key::hex) {
        k.keypad_mode = KeypadMode::hex;
    } else if (pressed == key::dec) {
        k.keypad_mode = KeypadMode::dec;
    } else if (pressed == key::lab) {
        k.keypad_mode = KeypadMode::lab;
    } else if (pressed == key::clear) {
        // CLR empties the entry but keeps the mode; ACCEPT and unknown keys change nothing here.
        e.clear();
    }
}

namespace {

void zero_fill(std::string& e, std::size_t width)
{
    if (e.size() < width) e.insert(0, width - e.size(), '0');
}

// True when the entry is the decimal text of its own value (no leading zeros,
// no "+", no "-0") and the value lies in lo..hi.
bool decimal_form(const std::string& e, int lo, int hi)
{
    // from_chars takes no '+' and reports overflow. The comparison with to_string refuses leading
    // zeros and "-0": "007" parses as 7 but fails it.
    int v = 0;
    const auto [end, err] = std::from_chars(e.data(), e.data() + e.size(), v);
    return err == std::errc() && end == e.data() + e.size() && std::to_string(v) == e && v >= lo
           && v <= hi;
}

// "5" becomes "05H", "ABC" (four digits) "0ABCH".
std::optional<std::string> unsigned_hex(std::string& e, std::size_t digits)
{
    // The padding is written into the caller's entry, so it stays there even when the value is
    // refused.
    zero_fill(e, digits);
    const int v = digits == 2 ? core::hex2_value(e) : core::hex4_value(e);
    if (v < 0) return std::nullopt;
    return (digits == 2 ? core::asm_hex2(v) : core::asm_hex4(v)) + "H";
}

// A signed hexadecimal byte: "7F" up to max_plus, "-80" down to max_minus.
std::optional<std::string> signed_hex(std::string& e, int max_plus, int max_minus)
{
    if (!e.empty() && e[0] == '-') {
        // A sign with one digit is padded after the sign: "-5" becomes "-05" and yields "-05H"
        // when 5 is within max_minus.
        if (e.size() < 3) {
            std::string digits = e.substr(1);
            zero_fill(digits, 2);
            e = "-" + digits;
        }
        const int v = core::hex2_value(std::string_view(e).substr(1));
        if (v < 0 || v > max_minus) return std::nullopt;
        return "-" + core::asm_hex2(v) + "H";
    }
    zero_fill(e, 2);
    const int v = core::hex2_value(e);
    if (v < 0 || v > max_plus) return std::nullopt;
    return core::asm_hex2(v) + "H";
}

}   // namespace

std::optional<Accepted> keypad_accept(Keypad& k, std::string_view p,
                                      const std::vector<std::string>& labels)
{
    std::string& e = k.entry;
    // An empty entry or a picker placeholder is never accepted.
    if (e.empty() || !is_keypad_placeholder(p)) return std::nullopt;
    Accepted a{std::string(p), {}, 0};
    const bool wide = p == "nn" || p == "e";
    if (k.keypad_mode == KeypadMode::lab) {
        // Labels stand only for 16-bit values and jump targets. The match is exact and takes the
        // first line with that label, and its 1-based number goes back to the caller. The label is
        // written as it is, with no "$" prefix.
        if (!wide) return std::nullopt;
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == e) {
                a.text = e;
                a.label_line = static_cast<int>(i) + 1;
                return a;
            }
        return std::nullopt;
    }
    const bool hex = k.keypad_mode == KeypadMode::hex;
    // A failed hexadecimal form is final in hexadecimal mode. Decimal mode checks 0..255 for "n"
    // and 0..65535 for "nn" and keeps the entry as typed.
    if (p == "n" || p == "nn") {
        const std::optional<std::string> t = hex ? unsigned_hex(e, p == "n" ? 2 : 4) : std::nullopt;
        if (t) a.text = *t;
        else if (!hex && decimal_form(e, 0, p == "n" ? 255 : 65535)) a.text = e;
        else return std::nullopt;
    } else {
        const bool jump = p == "e";
        if (hex) {
            // The jump limits are the Z80 displacement range -128..127 counted from the end of the
            // two-byte instruction, moved to count from its start: 0x81 is 127 + 2 and 0x7E is 128
            // - 2, matching -126..129 in decimal.
            const std::optional<std::string> t =
                jump ? signed_hex(e, 0x81, 0x7E) : signed_hex(e, 0x7F, 0x80);
            if (!t) return std::nullopt;
            a.text = *t;
        } else if (jump ? decimal_form(e, -126, 129) : decimal_form(e, -128, 127)) {
            a.text = e;
        } else {
            return std::nullopt;
        }
        if (jump) {
            // A distance from the instruction's own address, as the assembler reads it.
            a.text = (a.text[0] == '-' ? "$" : "$+") + a.text;
        } else if (a.text[0] == '-') {
            a.placeholder = "+d";   // "(IX+d)" becomes "(IX-05H)"
        }
    }
    return a;
}

void InstructionBuilder::start(std::string_view template_text)
{
    lininst = std::string(template_text);
    // Starting a template also resets the keypad, clearing the entry and going back to hexadecimal
    // mode.
    keypad = {};
}

bool InstructionBuilder::pick(std::string_view choice)
{
    const std::string p = placeholder();
    // Keypad placeholders must go through accept, so a pick never puts unchecked text in their
    // place.
    if (choice.empty() || p.empty() || is_keypad_placeholder(p)) return false;
    lininst = replace_all(lininst, p, choice);
    return true;
}

std::optional<int> InstructionBuilder::accept(const std::vector<std::string>& labels)
{
    const std::optional<Accepted> a = keypad_accept(keypad, placeholder(), labels);
    if (!a) return std::nullopt;
    // For a negative index displacement the pattern is "+d", so the sign in "(IX+d)" is replaced
    // too.
    lininst = replace_all(lininst, a->placeholder, a->text);
    // The entry is cleared only on success; a refused entry stays for editing.
    keypad.entry.clear();
    return a->label_line;
}

}   // namespace asmedit
