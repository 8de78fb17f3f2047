#pragma once

// The 10,000-line BASIC program the compiler and the source explorer are timed on.
#include <string>
#include <vector>

namespace bench {

inline constexpr int basic_program_lines = 10000;

// Declarations, then groups of statements of every kind in turn (assignments
// in every type, logic, If forms, For and While loops, Goto and Gosub), and a
// subroutine after End. Each group is followed by a comment and a blank
// line, as in a written program: the code of 10,000 statement lines would not
// fit in the Z80's 64 KB.
inline std::string basic_program()
{
    std::string s =
        "Dim s0, s1, s2, s3, s4, s5 As Short\nDim i0, i1, i2, i3 As Integer\n"
        "Dim l1, l2, l3 As Long\nDim g1, g2 As Single\nDim f0, f1 As Boolean\n"
        "Dim a(8) As Integer\n";
    int lines = 6;
    const std::vector<std::vector<std::string>> groups = {
        {"s1 = s2 + s3 - 1"},
        {"If s1 > s2 Then s3 = s1 Else s3 = s2"},
        {"i1 = i2 * 3 + i3"},
        {"For s0 = 1 To 10", "s4 = s4 + 1", "Next s0"},
        {"f0 = f1 Xor True"},
        {"a(s1) = i1 - a(2)"},
        {"While s5 < 20", "s5 = s5 + 2", "Wend"},
        {"s2 = Not s3"},
        {"If f0 Then Gosub sub1"},
        {"If i1 = 0 Then", "i0 = 1", "Else", "i0 = 2", "Endif"},
        {"s4 = s1 And s2"},
        {"If s0 < 100 Then Goto skip"},
        {"s3 = s3 * s2"},
        {"l1 = l2 + l3"},
        {"i2 = i2 - 1"},
        {"g1 = g2 * 1.5"},
    };
    int label = 0;
    for (std::size_t k = 0; lines < basic_program_lines - 6; k = (k + 1) % groups.size()) {
        for (const std::string& line : groups[k]) {
            if (line == "If s0 < 100 Then Goto skip") {
                const std::string name = "skip" + std::to_string(label++);
                s += "If s0 < 100 Then Goto " + name + "\n" + name + ": s0 = 0\n";
                lines += 2;
            } else {
                s += line + "\n";
                ++lines;
            }
        }
        s += "' step " + std::to_string(lines) + "\n";
        ++lines;
        s += k % 4 == 0 ? "' the next steps\n\n" : "\n";
        lines += k % 4 == 0 ? 2 : 1;
    }
    while (lines < basic_program_lines - 3) {
        s += "\n";
        ++lines;
    }
    s += "End\nsub1: s5 = 0\nReturn\n";
    return s;
}

}   // namespace bench
