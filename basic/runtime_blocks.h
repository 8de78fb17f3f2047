#pragma once

#include "basic/runtime_library.h"

#include <string>
#include <vector>

// Building blocks shared by the run-time routine texts. Internal to the library.
namespace basic::runtime {

// Appends the lines of one routine in order.
class RoutineText {
public:
    // An unlabelled instruction line.
    RoutineText& op(std::string instruction);
    // A labelled line.
    RoutineText& at(std::string label, std::string instruction);
    RoutineText& append(const std::vector<RuntimeLine>& block);
    std::vector<RuntimeLine> take() { return std::move(m_lines); }

private:
    std::vector<RuntimeLine> m_lines;
};

// "EXX", "POP HL", "POP DE", "POP BC", "PUSH HL", "EXX", the first labelled: the
// return address passes through HL', the left operand ends in BC':DE'.
std::vector<RuntimeLine> open_two_operands(const std::string& label);

// Two's-complement negation of HL or DE (six lines), given as its high and low register.
std::vector<RuntimeLine> negate_pair(char high, char low);

// Negation of BC:DE as a subroutine (thirteen lines ending in RET), labelled.
std::vector<RuntimeLine> negate_long(const std::string& label);

// Packed Single in BC:DE to sign B, exponent C and mantissa D:E:H:L (nine lines).
std::vector<RuntimeLine> unpack_single();

// The five labels of a pack block, by role.
struct PackLabels {
    std::string test, zero, normalise, round, pack;
};

// The unpacked form of the active set back to a packed Single in BC:DE (42 lines).
std::vector<RuntimeLine> pack_single(const PackLabels& l);

// The eight labels of an addition core, by role.
struct AddLabels {
    std::string start, align, sign, carry, magnitude, swap, subtract, done;
};

// Unpack, align and add or subtract the two operands (113 lines).
std::vector<RuntimeLine> addition_core(const AddLabels& l);

// The routine groups, in flag order within each group.
std::vector<RuntimeRoutine> integer_routines();
std::vector<RuntimeRoutine> long_routines();
std::vector<RuntimeRoutine> single_routines();
std::vector<RuntimeRoutine> conversion_routines();
std::vector<RuntimeRoutine> print_routines();
std::vector<RuntimeRoutine> math_routines();

}   // namespace basic::runtime
