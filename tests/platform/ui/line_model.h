#pragma once

#include <algorithm>
#include <string>
#include <vector>

// What the plain models of the marks tests share: a text as its lines, each with an id
// that follows it as the text changes, its text and its own line end.
namespace line_model {

struct Line {
    int id = 0;
    std::string text, end;
};

inline std::string text_of(const std::vector<Line>& lines)
{
    std::string t;
    for (const Line& l : lines) t += l.text + l.end;
    return t;
}

// Where line `line` (from 0) starts.
inline long start_of(const std::vector<Line>& lines, int line)
{
    long s = 0;
    for (int i = 0; i < line; ++i)
        s += static_cast<long>(lines[i].text.size() + lines[i].end.size());
    return s;
}

// The line holding `pos`: from its start to the end of its text.
inline int line_at(const std::vector<Line>& lines, long pos)
{
    for (int i = 0; i + 1 < static_cast<int>(lines.size()); ++i)
        if (pos <= start_of(lines, i) + static_cast<long>(lines[i].text.size())) return i;
    return static_cast<int>(lines.size()) - 1;
}

// What the commands that change lines in place make of a line's text, as the plain
// models draw them.

// Tab and Shift+Tab over lines, one step of 8 columns, in TABs then blanks; an empty
// line is not indented.
inline std::string indented(const std::string& line, bool forwards)
{
    std::size_t body = 0;
    int column = 0;
    for (; body < line.size() && (line[body] == ' ' || line[body] == '\t'); ++body)
        column = line[body] == ' ' ? column + 1 : (column / 8 + 1) * 8;
    const int now = forwards ? (line.empty() ? column : column + 8) : std::max(column - 8, 0);
    if (now == column) return line;
    return std::string(static_cast<std::size_t>(now / 8), '\t')
           + std::string(static_cast<std::size_t>(now % 8), ' ') + line.substr(body);
}

// A re-lay of a line as a formatter makes it: its leading blanks one TAB, its trailing
// blanks gone.
inline std::string relaid(const std::string& line)
{
    const std::size_t body = std::min(line.find_first_not_of(" \t"), line.size());
    std::string t = line.substr(body);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t.empty() ? t : (body > 0 ? "\t" : "") + t;
}

// Comment/Uncomment: ";" after the leading TABs of each line that has more, or taken
// away when every such line has it.
inline std::vector<std::string> toggled(const std::vector<std::string>& lines)
{
    bool commented = true;
    for (const std::string& l : lines) {
        const std::size_t t = std::min(l.find_first_not_of('\t'), l.size());
        if (t < l.size() && l[t] != ';') commented = false;
    }
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const std::size_t t = std::min(l.find_first_not_of('\t'), l.size());
        if (t == l.size()) out.push_back(l);
        else out.push_back(l.substr(0, t) + (commented ? l.substr(t + 1) : ";" + l.substr(t)));
    }
    return out;
}

inline std::string lower(std::string t)
{
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return t;
}

// Replace All of `find` (ASCII letters in either case) by `with` in the lines' texts;
// how many places it replaced.
inline int replaced_all(std::vector<Line>& lines, const std::string& find_text,
                        const std::string& with)
{
    const std::string find = lower(find_text);
    int found = 0;
    for (Line& l : lines) {
        std::string out;
        const std::string low = lower(l.text);
        std::size_t from = 0;
        for (std::size_t at = low.find(find); at != std::string::npos; at = low.find(find, from)) {
            out += l.text.substr(from, at - from) + with;
            from = at + find.size();
            ++found;
        }
        l.text = out + l.text.substr(from);
    }
    return found;
}

}   // namespace line_model
