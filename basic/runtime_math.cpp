// The single-precision mathematical functions: one self-contained block with its
// own copies of the arithmetic and conversion routines it calls, under F labels.
#include "basic/runtime_blocks.h"

#include "core/hex_text.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace basic::runtime {

namespace {

using LabelMap = std::map<std::string, std::string>;

// Throws when no routine of the group has the flag, so building the block fails instead of
// producing a partial text.
const std::vector<RuntimeLine>& lines_of(const std::vector<RuntimeRoutine>& group, int flag)
{
    for (const RuntimeRoutine& r : group)
        if (r.flag == flag) return r.lines;
    throw std::logic_error("no run-time routine of flag " + std::to_string(flag));
}

// Returns the first line carrying the label and throws when no line has it.
std::size_t index_of_label(const std::vector<RuntimeLine>& lines, const std::string& label)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].label == label) return i;
    throw std::logic_error("no label " + label);
}

// Matches the whole instruction text exactly. "CALL F009" does not match "CALL NZ,F009".
std::size_t index_of_instruction(const std::vector<RuntimeLine>& lines,
                                 const std::string& instruction)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].instruction == instruction) return i;
    throw std::logic_error("no line " + instruction);
}

// Lines from the one labelled `from` up to the one labelled `to`, not included.
std::vector<RuntimeLine> stretch_before(const std::vector<RuntimeLine>& lines,
                                        const std::string& from, const std::string& to)
{
    // Both labels must exist, and `from` must come before `to`, for the iterator range to be
    // valid.
    return {lines.begin() + static_cast<std::ptrdiff_t>(index_of_label(lines, from)),
            lines.begin() + static_cast<std::ptrdiff_t>(index_of_label(lines, to))};
}

// Lines from the one labelled `from` through the first plain "RET" after it.
std::vector<RuntimeLine> stretch_through_ret(const std::vector<RuntimeLine>& lines,
                                             const std::string& from)
{
    // A conditional return such as "RET NZ" does not end the stretch. at() throws if no plain RET
    // follows.
    std::size_t i = index_of_label(lines, from);
    const std::size_t first = i;
    while (lines.at(i).instruction != "RET") ++i;
    return {lines.begin() + static_cast<std::ptrdiff_t>(first),
            lines.begin() + static_cast<std::ptrdiff_t>(i + 1)};
}

// The block's labels in place of the routine's own, in label fields and in the
// targets of jumps and calls. A label the map lacks is a fault of the block's text.
std::vector<RuntimeLine> renamed(std::vector<RuntimeLine> lines, const LabelMap& map)
{
    // Every label and every jump or call target in the lines must be in the map, including targets
    // outside the stretch. An unmapped one throws.
    auto rename = [&map](const std::string& label) {
        const auto it = map.find(label);
        if (it == map.end()) throw std::logic_error("no block label for " + label);
        return it->second;
    };
    for (RuntimeLine& line : lines) {
        if (!line.label.empty()) line.label = rename(line.label);
        std::string& ins = line.instruction;
        // rfind(op, 0) is a prefix test. The target is whatever follows the first comma, so "JR
        // NZ,S102" keeps its condition. "JP (HL)" has no label and is left alone.
        for (const char* op : {"JR ", "JP ", "CALL ", "DJNZ "}) {
            if (ins.rfind(op, 0) != 0) continue;
            const std::size_t comma = ins.find(',');
            const std::size_t start =
                comma == std::string::npos ? std::string(op).size() : comma + 1;
            const std::string target = ins.substr(start);
            if (target != "(HL)") ins = ins.substr(0, start) + rename(target);
        }
    }
    return lines;
}

std::string hex4(std::uint16_t v)
{
    return core::asm_hex4(v) + "H";
}

// The notation of the function texts: constants, cells, the frame, calls.
class MathText : public RoutineText {
public:
    // These re-declarations return MathText&, so chains can mix base steps with the helpers below.
    MathText& op(std::string instruction)
    {
        RoutineText::op(std::move(instruction));
        return *this;
    }
    MathText& at(std::string label, std::string instruction)
    {
        RoutineText::at(std::move(label), std::move(instruction));
        return *this;
    }
    MathText& append(const std::vector<RuntimeLine>& block)
    {
        RoutineText::append(block);
        return *this;
    }
    // A constant as an immediate pair, low word first.
    MathText& constant(std::uint32_t bits)
    {
        // The low word goes to DE and the high word to BC, the BC:DE layout every value here uses;
        // for example, one puts 0000H in DE and 3F80H in BC.
        op("LD DE," + hex4(static_cast<std::uint16_t>(bits)));
        op("LD BC," + hex4(static_cast<std::uint16_t>(bits >> 16)));
        return *this;
    }
    MathText& zero()
    {
        op("LD DE,0000H").op("LD C,E").op("LD B,E");
        return *this;
    }
    // A cell is four bytes: the low word at n and the high word at n + 2. For example, cell 0FF12H
    // spans 0FF12H to 0FF15H.
    MathText& load_cell(std::uint16_t n)
    {
        op("LD DE,(" + hex4(n) + ")").op("LD BC,(" + hex4(static_cast<std::uint16_t>(n + 2)) + ")");
        return *this;
    }
    MathText& store_cell(std::uint16_t n)
    {
        op("LD (" + hex4(n) + "),DE").op("LD (" + hex4(static_cast<std::uint16_t>(n + 2)) + "),BC");
        return *this;
    }
    MathText& push()
    {
        op("PUSH BC").op("PUSH DE");
        return *this;
    }
    MathText& frame(const std::string& label)
    {
        // After PUSH IX, IX equals SP. IX+0/1 then hold the saved IX, IX+2/3 the return address,
        // and IX+4 onward the values the caller pushed.
        at(label, "PUSH IX").op("LD IX,0000H").op("ADD IX,SP");
        return *this;
    }
    MathText& load_argument()
    {
        // push() stores BC before DE, so the last pushed value has E at IX+4 and B at IX+7. A
        // value pushed before it sits at IX+8 to IX+0BH.
        op("LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
        return *this;
    }
    MathText& store_argument()
    {
        op("LD (IX+04H),E").op("LD (IX+05H),D").op("LD (IX+06H),C").op("LD (IX+07H),B");
        return *this;
    }
    MathText& call(const std::string& label)
    {
        op("CALL " + label);
        return *this;
    }
    // A routine called on the value in BC:DE, which the caller pushes and drops.
    MathText& call_on(const std::string& label)
    {
        // The two POP HL drop the four pushed bytes and overwrite HL. The result stays in BC:DE.
        push().call(label).op("POP HL").op("POP HL");
        return *this;
    }
    MathText& leave()
    {
        op("POP IX").op("RET");
        return *this;
    }
    MathText& error(int code)
    {
        // The code goes to the word at 0FF00H. BC:DE is untouched, so a result can still be loaded
        // afterwards.
        op("LD HL," + hex4(static_cast<std::uint16_t>(code))).op("LD (0FF00H),HL");
        return *this;
    }
    MathText& flip_sign()
    {
        op("LD A,B").op("XOR 80H").op("LD B,A");
        return *this;
    }
};

// Constants, high word then low word.
constexpr std::uint32_t two_pi = 0x40C90FDB, half_pi = 0x3FC90FDB, minus_half_pi = 0xBFC90FDB,
                        one = 0x3F800000, minus_two = 0xC0000000, minus_four = 0xC0800000,
                        half = 0x3F000000, minus_half = 0xBF000000, two = 0x40000000,
                        ln2 = 0x3F317218, ln10 = 0x40135D8E, exp_limit = 0x42B17218,
                        tan_threshold = 0x26901D7D, largest = 0x7F7FFFFF,
                        most_negative = 0xFF7FFFFF;

std::vector<RuntimeLine> absolute_value()
{
    RoutineText t;
    // Clearing bit 7 of B makes BC:DE nonnegative in place.
    t.at("F064", "RES 7,B").op("RET");
    return t.take();
}

std::vector<RuntimeLine> reverse_subtraction()
{
    RoutineText t;
    // Computes BC:DE minus the pushed value. The return address is popped, the pushed operand is
    // moved into the other set and its sign flipped, the return address is pushed back, and F008
    // adds the two sets. The push is consumed, so callers pop nothing.
    t.at("F071", "EXX")
        .op("POP HL")
        .op("POP DE")
        .op("POP BC")
        .op("PUSH HL")
        .op("LD A,B")
        .op("XOR 80H")
        .op("LD B,A")
        .op("EXX")
        .op("CALL F008")
        .op("RET");
    return t.take();
}

// x + 1.0 or x - 1.0: the constant unpacked into the other set.
std::vector<RuntimeLine> add_one(const std::string& label, bool minus)
{
    RoutineText t;
    t.at(label, "PUSH HL").append(unpack_single()).op("EXX");
    // The other set gets the constant in unpacked form; the minus variant differs only by the sign
    // bit in B. F018 adds it from the alignment step, F010 packs the sum, and HL is preserved
    // around the whole step.
    if (minus) t.op("LD BC,807FH").op("LD DE,8000H").op("LD L,E").op("LD H,E");
    else t.op("LD BC,007FH").op("LD DE,8000H").op("LD H,E").op("LD L,E");
    t.op("CALL F018").op("CALL F010").op("POP HL").op("RET");
    return t.take();
}

std::vector<RuntimeLine> subtraction_stretch(const std::vector<RuntimeRoutine>& single)
{
    // The lines are copied by value so they can be cut and relabelled here.
    std::vector<RuntimeLine> s = lines_of(single, 10);
    // Through the addition core: the RET labelled S207.
    s.resize(index_of_label(s, "S207") + 1);
    s = renamed(s, {{"S201", "F054"},
                    {"S202", "F009"},
                    {"S204", "F011"},
                    {"S205", "F012"},
                    {"S206", "F013"},
                    {"S207", "F014"},
                    {"S208", "F015"},
                    {"S209", "F016"},
                    {"S210", "F017"},
                    {"S203", "F010"}});
    // Three entries more: behind the sign change, the packed addition and the core
    // from its alignment.
    s.at(3).label = "F072";
    // The packed addition starts at the PUSH HL just before the first CALL F009. That line must
    // exist and be unlabelled for it to take F008.
    const std::size_t add = index_of_instruction(s, "CALL F009");
    if (add == 0 || s[add - 1].instruction != "PUSH HL")
        throw std::logic_error("no packed addition");
    s[add - 1].label = "F008";
    const std::size_t core = index_of_label(s, "F009");
    const auto align = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(core), s.end(),
                                    [](const RuntimeLine& l) { return l.instruction == "LD A,C"; });
    // The first LD A,C at or after the core must carry no label. Otherwise naming it F018 would
    // drop a label that other lines jump to.
    if (align == s.end() || !align->label.empty()) throw std::logic_error("no alignment line");
    align->label = "F018";
    return s;
}

std::vector<RuntimeLine> copied_routines(const std::vector<RuntimeRoutine>& single,
                                         const std::vector<RuntimeRoutine>& conversion)
{
    RoutineText t;
    // Each stretch below is copied and renamed into the F range. Labels mapped to F010 send every
    // copy to the block's one shared packing tail.
    t.append(renamed(stretch_through_ret(lines_of(single, 13), "C201"),
                     {{"C201", "F065"}, {"C212", "F019"}, {"C213", "F020"}}));
    t.append(renamed(stretch_before(lines_of(single, 11), "M201", "M204"), {{"M201", "F053"},
                                                                            {"M202", "F021"},
                                                                            {"M203", "F022"},
                                                                            {"M205", "F023"},
                                                                            {"M206", "F024"},
                                                                            {"M207", "F025"},
                                                                            {"M208", "F026"},
                                                                            {"M209", "F027"},
                                                                            {"M204", "F010"}}));
    t.append(renamed(stretch_before(lines_of(single, 12), "D201", "D206"), {{"D201", "F050"},
                                                                            {"D202", "F028"},
                                                                            {"D203", "F029"},
                                                                            {"D204", "F030"},
                                                                            {"D205", "F031"},
                                                                            {"D207", "F032"},
                                                                            {"D208", "F033"},
                                                                            {"D209", "F034"},
                                                                            {"D210", "F035"},
                                                                            {"D211", "F036"},
                                                                            {"D206", "F010"}}));
    t.append(renamed(stretch_before(lines_of(conversion, 18), "X001", "X007"), {{"X001", "F051"},
                                                                                {"X002", "F037"},
                                                                                {"X003", "F038"},
                                                                                {"X004", "F039"},
                                                                                {"X005", "F040"},
                                                                                {"X006", "F041"},
                                                                                {"X007", "F042"}}));
    // X302 and X201 both map to F043. Because the flag-20 stretch is appended right after it, this
    // stretch falls through into it.
    t.append(renamed(stretch_before(lines_of(conversion, 21), "X301", "X302"),
                     {{"X301", "F086"}, {"X302", "F043"}}));
    t.append(renamed(stretch_before(lines_of(conversion, 20), "X201", "X203"),
                     {{"X201", "F043"}, {"X202", "F044"}, {"X203", "F010"}}));
    // F042, the name given to X103 and X007, refers to the X007 stretch that math_block appends
    // separately.
    t.append(renamed(stretch_before(lines_of(conversion, 19), "X101", "X104"),
                     {{"X101", "F052"}, {"X102", "F045"}, {"X103", "F042"}, {"X104", "F010"}}));
    // The addition routine's tail, from A203 to its end, becomes F010, the packing code reached by
    // every label mapped to F010 above.
    std::vector<RuntimeLine> addition = lines_of(single, 9);
    t.append(
        renamed({addition.begin() + static_cast<std::ptrdiff_t>(index_of_label(addition, "A203")),
                 addition.end()},
                {{"A203", "F010"},
                 {"A211", "F046"},
                 {"A212", "F047"},
                 {"A213", "F048"},
                 {"A214", "F049"}}));
    return t.take();
}

// x - trunc(x / m) * m: m pushed first, then x, x also in BC:DE.
std::vector<RuntimeLine> remainder()
{
    MathText t;
    auto load_m = [&t] {
        t.op("LD B,(IX+0BH)").op("LD C,(IX+0AH)").op("LD D,(IX+09H)").op("LD E,(IX+08H)");
    };
    // x is pushed twice. F050, F053 and F054 each consume the value pushed before them, so one
    // copy feeds the division and the other the final subtraction. This leaves the stack balanced
    // for leave().
    t.frame("F063").push().push();
    load_m();
    t.call("F050").call("F051").call("F052").push();
    load_m();
    t.call("F053").call("F054").leave();
    return t.take();
}

// x = m * 2^e with 0.5 <= m < 1; e to the address pushed first.
std::vector<RuntimeLine> split_exponent()
{
    MathText t;
    t.frame("F095").append(unpack_single());
    // Z from unpacking means a zero argument. It skips the exponent work, and D is cleared before
    // the word is stored.
    t.op("JR NZ,F055").op("LD D,00H").op("JR F056");
    // Field 7EH repacks the mantissa as m, and the stack returns the original exponent field into
    // L.
    t.at("F055", "PUSH BC").op("LD C,7EH").op("CALL F010").op("POP HL");
    // e = exponent field - 126, as a 16-bit number.
    t.op("LD A,L").op("SUB 7EH").op("LD L,A").op("SBC A,A").op("LD H,A").op("EX DE,HL");
    // The pointer pushed before the argument sits at IX+8/9, and e is written through it, low byte
    // first. HL, which holds m's low word after EX DE,HL, waits on the stack and returns as DE.
    t.at("F056", "PUSH HL")
        .op("LD H,(IX+09H)")
        .op("LD L,(IX+08H)")
        .op("LD (HL),E")
        .op("INC HL")
        .op("LD (HL),D")
        .op("POP DE");
    t.leave();
    return t.take();
}

// v * 2^n for the low byte n of the word pushed first.
std::vector<RuntimeLine> scale()
{
    MathText t;
    t.frame("F087").append(unpack_single());
    // The low byte at IX+8 is added to the unpacked exponent in C, and then F010 packs. For
    // example, 1.0 with n = 3 gives 8.0.
    t.op("PUSH HL")
        .op("LD H,(IX+09H)")
        .op("LD L,(IX+08H)")
        .op("LD A,C")
        .op("ADD A,L")
        .op("LD C,A")
        .op("POP HL")
        .op("CALL F010");
    t.leave();
    return t.take();
}

std::vector<RuntimeLine> square()
{
    RoutineText t;
    // Pushing its own copy makes F053 multiply BC:DE by itself. F053 consumes that push.
    t.at("F077", "PUSH BC").op("PUSH DE").op("CALL F053").op("RET");
    return t.take();
}

// Newton's steps on the unpacked form; only the last pack rounds.
std::vector<RuntimeLine> square_root()
{
    MathText t;
    t.at("F001", "BIT 7,B").op("JR Z,F057");
    // error() left code 1 in HL. EX DE,HL and DEC DE leave DE zero, and B and C copy it, so a
    // negative argument returns 0.0 with error 1.
    t.error(1).op("EX DE,HL").op("DEC DE").op("LD B,D").op("LD C,E").op("RET");
    std::vector<RuntimeLine> unpack = unpack_single();
    unpack.front().label = "F057";
    // A zero argument goes straight to F058 and is packed unchanged.
    t.append(unpack).op("JP Z,F058");
    // The unpacked x is kept both on the stack, to be reloaded each iteration, and in the
    // alternate set.
    t.op("PUSH BC")
        .op("PUSH DE")
        .op("PUSH HL")
        .op("EXX")
        .op("POP HL")
        .op("POP DE")
        .op("POP BC")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("PUSH HL")
        .op("EXX");
    // The first guess halves the unbiased exponent: a field of 131 gives 129. A borrow from SUB
    // enters bit 7 through RRA, so exponents below the bias also halve as signed numbers.
    t.op("LD A,C").op("SUB 7FH").op("RRA").op("ADD A,7FH").op("LD C,A");
    // A counts four Newton steps and is saved on the stack across each step.
    t.op("LD A,04H").op("JR F059");
    t.at("F062", "EXX")
        .op("POP HL")
        .op("POP DE")
        .op("POP BC")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("PUSH HL")
        .op("EXX");
    // One step divides x by the guess through the copy's F031 entry, with x restored into the
    // other set, then adds the guess through F018.
    t.at("F059", "PUSH AF")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("PUSH HL")
        .op("CALL F031")
        .op("EXX")
        .op("POP HL")
        .op("POP DE")
        .op("POP BC")
        .op("EXX")
        .op("CALL F018");
    // One DEC C halves the sum. A nonzero mantissa is then shifted left until bit 7 of D is set,
    // with C lowered per shift, so the next step gets a normalized value.
    t.op("LD A,D").op("OR E").op("OR H").op("OR L").op("JR Z,F060").op("DEC C");
    t.at("F061", "BIT 7,D")
        .op("JR NZ,F060")
        .op("DEC C")
        .op("SLA L")
        .op("RL H")
        .op("RL E")
        .op("RL D")
        .op("JR F061");
    // After the last step, three POP AF drop the copy of x pushed at the start.
    t.at("F060", "POP AF").op("DEC A").op("JR NZ,F062").op("POP AF").op("POP AF").op("POP AF");
    t.at("F058", "CALL F010").op("RET");
    return t.take();
}

// s := s + term: the sum is pushed, the term formed, then added.
template <typename Term>
void add_term(MathText& t, Term term)
{
    t.push();
    term();
    t.call("F072");
}

std::vector<RuntimeLine> cosine()
{
    constexpr std::uint32_t c2 = 0x3D2AAAA3, c3 = 0xBAB6099C, c4 = 0x37CFB40B, c5 = 0xB48BDCE7;
    MathText t;
    // The argument is reduced modulo 2 pi by F063, with 2 pi pushed as m. The four POP HL drop
    // both pushed values, and the reduced value replaces the argument in the frame.
    t.frame("F003").constant(two_pi).push().load_argument().push().call("F063");
    for (int i = 0; i < 4; ++i) t.op("POP HL");
    t.store_argument().load_argument();
    t.call_on("F064").store_cell(0xFF12);
    // |x| is kept in cell 0FF12H. When F065 reports it equal to pi/2, the result is 0.0 at once.
    t.load_cell(0xFF12).push().constant(half_pi).call("F065").op("JR NZ,F066");
    t.zero().op("JP F067");
    t.at("F066", "LD DE,(0FF12H)").op("LD BC,(0FF14H)");
    // q = |x| / (pi/2) is kept in 0FF16H. Its converted integer part, in E, selects the quadrant
    // at F068.
    t.push().constant(half_pi).call("F050").store_cell(0xFF16).call("F051").op("LD A,E").op(
        "JP F068");
    // The word at 0FF1AH records whether the series result must change sign.
    auto negate_flag = [&t](bool negate) {
        t.op(negate ? "LD HL,0001H" : "LD HL,0000H").op("LD (0FF1AH),HL");
    };
    t.at("F073", "LD DE,(0FF16H)").op("LD BC,(0FF18H)");
    // Quadrant 0: t = q * pi/2, with no sign change.
    t.push().constant(half_pi).call("F053").store_cell(0xFF02);
    negate_flag(false);
    t.op("JP F069");
    t.at("F074", "LD DE,(0FF16H)").op("LD BC,(0FF18H)");
    // Quadrant 1: t = (1 − (q − 1)) * pi/2, that is, (2 − q) * pi/2, and the result is negated.
    t.call("F070")
        .push()
        .constant(one)
        .call("F071")
        .push()
        .constant(half_pi)
        .call("F053")
        .store_cell(0xFF02);
    negate_flag(true);
    t.op("JR F069");
    t.at("F075", "LD DE,(0FF16H)").op("LD BC,(0FF18H)");
    // Quadrant 2: t = (q − 2) * pi/2, and the result is negated.
    t.push().constant(minus_two).call("F072").push().constant(half_pi).call("F053").store_cell(
        0xFF02);
    negate_flag(true);
    t.op("JR F069");
    t.at("F076", "LD DE,(0FF16H)").op("LD BC,(0FF18H)");
    // Quadrant 3: t = (q − 4) * pi/2, with no sign change.
    t.push()
        .constant(minus_four)
        .call("F072")
        .push()
        .constant(half_pi)
        .call("F053")
        .store_cell(0xFF02);
    negate_flag(false);
    t.op("JR F069");
    // A quotient rounded up to 4.0 (an angle just below 2 pi) takes the last quadrant's
    // reduction too: t = (q - 4) * pi/2 is then about 0.
    t.at("F068", "OR A")
        .op("JP Z,F073")
        .op("CP 01H")
        .op("JP Z,F074")
        .op("CP 02H")
        .op("JR Z,F075")
        .op("CP 03H")
        .op("JR NC,F076");
    t.at("F069", "LD DE,(0FF02H)").op("LD BC,(0FF04H)");
    // u = t² goes in 0FF02H. u times minus_half plus one, through F078, starts the sum. The terms
    // then add c2·u², c3·u³, c4·u⁴ and c5·u⁵, with the powers kept in 0FF06H, 0FF0AH and 0FF0EH.
    t.call_on("F077").store_cell(0xFF02);
    t.push().constant(minus_half).call("F053").call("F078");
    add_term(t, [&] {
        t.load_cell(0xFF02).call_on("F077").store_cell(0xFF06).push().constant(c2).call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF06)
            .push()
            .load_cell(0xFF02)
            .call("F053")
            .store_cell(0xFF0A)
            .push()
            .constant(c3)
            .call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF0A)
            .push()
            .load_cell(0xFF02)
            .call("F053")
            .store_cell(0xFF0E)
            .push()
            .constant(c4)
            .call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF0E).push().constant(c5).call("F053").push().load_cell(0xFF02).call("F053");
    });
    t.store_cell(0xFF02);
    // A nonzero flag flips the sum's sign. Both paths reach F067 with the result in BC:DE.
    t.op("LD HL,(0FF1AH)").op("LD A,L").op("OR H").op("JR Z,F079");
    t.load_cell(0xFF02).flip_sign().op("JR F067");
    t.at("F079", "LD DE,(0FF02H)").op("LD BC,(0FF04H)");
    t.at("F067", "POP IX").op("RET");
    return t.take();
}

std::vector<RuntimeLine> exponential()
{
    constexpr std::uint32_t p0 = 0x3F7FFFFF, p1 = 0x3F31727B, p2 = 0x3E75EAD4, p3 = 0x3D64AA23,
                            p4 = 0x3C134806, p5 = 0x3AF61905;
    MathText t;
    t.frame("F005").load_argument().push().zero().call("F054");
    // A negative argument sets the word at 0FF34H to 1 and is negated in the frame, so the rest
    // works on |x|.
    t.op("LD DE,0000H").op("JP P,F080").op("INC E");
    t.at("F080", "LD (0FF34H),DE");
    t.op("LD A,E").op("OR D").op("JR Z,F081");
    t.load_argument().flip_sign().store_argument();
    t.at("F081", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // At the limit itself the result would need an exponent field of 255: it counts
    // as above the limit (largest and error 2, or 0 for a negative argument).
    t.push().constant(exp_limit).call("F054").op("JP M,F082");
    t.op("LD HL,(0FF34H)").op("LD A,L").op("OR H").op("JR Z,F083");
    t.op("XOR A").op("JR F084");
    t.at("F083", "LD HL,0002H").op("LD (0FF00H),HL").constant(largest).op("JP F085");
    t.at("F084", "CALL F086").op("JP F085");
    t.at("F082", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // The quotient y = |x| / ln2 is kept in 0FF30H. y is converted to an integer and back, and
    // F071 forms the fraction y − n into 0FF1CH.
    t.push().constant(ln2).call("F050").store_cell(0xFF30);
    t.load_cell(0xFF30).call("F051").call("F043").push().load_cell(0xFF30).call("F071").store_cell(
        0xFF1C);
    // A polynomial in the fraction, p0 through p5, is built with the powers kept in 0FF20H, 0FF24H
    // and 0FF28H. Its value is stored in 0FF2CH.
    t.push().constant(p1).call("F053").push().constant(p0).call("F072");
    add_term(t, [&] {
        t.load_cell(0xFF1C).call_on("F077").store_cell(0xFF20).push().constant(p2).call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF1C)
            .push()
            .load_cell(0xFF20)
            .call("F053")
            .store_cell(0xFF24)
            .push()
            .constant(p3)
            .call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF24)
            .push()
            .load_cell(0xFF1C)
            .call("F053")
            .store_cell(0xFF28)
            .push()
            .constant(p4)
            .call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF28).push().constant(p5).call("F053").push().load_cell(0xFF1C).call("F053");
    });
    t.store_cell(0xFF2C);
    // 2^n is formed by scaling 1.0 through F087, with the integer word n pushed first. The three
    // POP HL drop that word and the pushed 1.0 before the polynomial is multiplied in.
    t.load_cell(0xFF30).call("F051").op("PUSH DE").constant(one).push().call("F087");
    t.op("POP HL").op("POP HL").op("POP HL");
    t.push().load_cell(0xFF2C).call("F053").store_cell(0xFF2C);
    // For a negative argument the result is 1.0 divided by that product.
    t.op("LD HL,(0FF34H)").op("LD A,L").op("OR H").op("JR Z,F088");
    t.constant(one).push().load_cell(0xFF2C).call("F050").op("JR F085");
    t.at("F088", "LD DE,(0FF2CH)").op("LD BC,(0FF2EH)");
    t.at("F085", "POP IX").op("RET");
    return t.take();
}

std::vector<RuntimeLine> natural_logarithm()
{
    constexpr std::uint32_t a0 = 0xBFB64BBF, a1 = 0xC0C49481, a2 = 0x40876EA1, a3 = 0x405571A0,
                            b0 = 0x3EB504F6, b1 = 0x4091720B, b2 = 0x40CDB0E3;
    MathText t;
    // x ≤ 0 is handled at F089. A zero of either sign gives error 2, anything else error 1, and
    // the result is most_negative.
    t.frame("F006").load_argument().push().zero().call("F054").op("JR Z,F089").op("JP P,F090");
    t.at("F089", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    t.op("LD A,B").op("AND 7FH").op("OR C").op("OR D").op("OR E").op("JR NZ,F091");
    t.op("LD A,02H").op("JR F092");
    t.at("F091", "LD A,01H");
    // A is 1 or 2, so RLCA leaves no carry, SBC A,A zeroes H, and HL holds 0001H or 0002H.
    t.at("F092", "LD L,A").op("RLCA").op("SBC A,A").op("LD H,A").op("LD (0FF00H),HL");
    t.constant(most_negative).op("JP F093");
    t.at("F090", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // ln 1.0 returns 0.0 directly.
    t.push().constant(one).call("F065").op("JR NZ,F094").zero().op("JP F093");
    // F095 splits the argument, writing e through the pushed pointer 0FF42H. The three POP HL drop
    // that pointer and the argument copy, and m goes to 0FF36H.
    t.at("F094", "LD HL,0FF42H").op("PUSH HL").load_argument().push().call("F095");
    t.op("POP HL").op("POP HL").op("POP HL").store_cell(0xFF36);
    // An m of 0.5 is doubled and e decremented. For example, 2.0 splits into 0.5 and 2, and
    // becomes 1.0 and 1.
    t.load_cell(0xFF36).push().constant(half).call("F054").op("JR Z,F096").op("JP P,F097");
    t.at("F096", "LD DE,(0FF36H)").op("LD BC,(0FF38H)");
    t.push().constant(two).call("F053").store_cell(0xFF36);
    t.op("LD HL,(0FF42H)").op("DEC HL").op("LD (0FF42H),HL");
    // m from its cell: the compare above left its difference in BC:DE.
    t.at("F097", "LD DE,(0FF36H)").op("LD BC,(0FF38H)");
    // The numerator a0 + a1·m + a2·m² + a3·m³ is built, with m² kept in 0FF3AH and m³ in 0FF3EH.
    t.push().constant(a1).call("F053").push().constant(a0).call("F072");
    add_term(t, [&] {
        t.load_cell(0xFF36).call_on("F077").store_cell(0xFF3A).push().constant(a2).call("F053");
    });
    add_term(t, [&] {
        t.load_cell(0xFF36)
            .push()
            .load_cell(0xFF3A)
            .call("F053")
            .store_cell(0xFF3E)
            .push()
            .constant(a3)
            .call("F053");
    });
    t.push();   // the numerator
    // The denominator b0 + b1·m + b2·m² + m³ is built, and F050 divides the pushed numerator by
    // it.
    t.load_cell(0xFF36).push().constant(b1).call("F053").push().constant(b0).call("F072");
    t.push().load_cell(0xFF3A).push().constant(b2).call("F053").call("F072");
    t.push().load_cell(0xFF3E).call("F072");
    t.call("F050");
    // e·ln2 is added: the quotient is pushed, and the exponent word is moved into DE, converted by
    // F043, multiplied by ln2, and added to the quotient through F072.
    t.op("LD HL,(0FF42H)")
        .push()
        .op("EX DE,HL")
        .call("F043")
        .push()
        .constant(ln2)
        .call("F053")
        .call("F072");
    t.at("F093", "POP IX").op("RET");
    return t.take();
}

std::vector<RuntimeLine> common_logarithm()
{
    MathText t;
    // x ≤ 0 gives error 1 and most_negative without calling F006.
    t.frame("F007").load_argument().push().zero().call("F054").op("JR Z,F098").op("JP P,F099");
    t.at("F098", "LD HL,0001H").op("LD (0FF00H),HL").constant(most_negative).op("JR F100");
    t.at("F099", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // The result is ln x from F006 divided by ln10.
    t.call_on("F006").push().constant(ln10).call("F050");
    t.at("F100", "POP IX").op("RET");
    return t.take();
}

std::vector<RuntimeLine> sine()
{
    MathText t;
    // sin x is computed as cos(x − pi/2): minus_half_pi is added through F072, then F003 runs on
    // the sum.
    t.frame("F002").load_argument().push().constant(minus_half_pi).call("F072");
    t.call_on("F003").leave();
    return t.take();
}

std::vector<RuntimeLine> tangent()
{
    MathText t;
    // When |x| equals pi/2, the result is largest with error 2.
    t.frame("F004").load_argument().call_on("F064").push().constant(half_pi).call("F065").op(
        "JR NZ,F101");
    t.error(2).constant(largest).op("JR F102");
    t.at("F101", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // When |x| is below tan_threshold, the result is 0.0.
    t.call_on("F064").push().constant(tan_threshold).call("F054").op("JP P,F103");
    t.zero().op("JR F102");
    t.at("F103", "LD E,(IX+04H)").op("LD D,(IX+05H)").op("LD C,(IX+06H)").op("LD B,(IX+07H)");
    // cos(x − pi/2) is pushed, cos x is computed, and F050 divides the former by the latter.
    t.push().constant(minus_half_pi).call("F072").call_on("F003").push();
    t.load_argument().call_on("F003").call("F050");
    t.at("F102", "POP IX").op("RET");
    return t.take();
}

std::vector<RuntimeLine> math_block()
{
    // The groups are rebuilt here, so relabelling their copies leaves the routines emitted under
    // their own flags as they are.
    const std::vector<RuntimeRoutine> single = single_routines();
    const std::vector<RuntimeRoutine> conversion = conversion_routines();
    RoutineText t;
    t.append(absolute_value()).append(reverse_subtraction()).append(subtraction_stretch(single));
    t.append(add_one("F078", false)).append(add_one("F070", true));
    t.append(copied_routines(single, conversion));
    t.append(remainder()).append(split_exponent()).append(scale()).append(square());
    t.append(square_root());
    // The X007 stretch, through its RET, becomes F042, which the renamed conversion copies jump to
    // or call.
    t.append(renamed(stretch_through_ret(lines_of(conversion, 18), "X007"), {{"X007", "F042"}}));
    t.append(cosine())
        .append(exponential())
        .append(natural_logarithm())
        .append(common_logarithm())
        .append(sine())
        .append(tangent());
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> math_routines()
{
    // The needs list stays empty because the block carries its own copies of every routine it
    // calls.
    return {{14,
             "emit_single_math",
             "; Single Precision Mathematical Functions",
             {"F001", "F002", "F003", "F004", "F005", "F006", "F007"},
             {},
             math_block()}};
}

}   // namespace basic::runtime
