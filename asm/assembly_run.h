#pragma once

#include "asm/assembler.h"
#include "asm/expressions.h"
#include "asm/protected_lines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The state of one assembly while it runs: the record it fills, the symbol
// table, the location counter and the fields of the line being handled.
namespace assembler {

struct PatternEntry;

// What pass 2 does with a line, as pass 1 left it (kept with the line's expressions):
// nothing (no instruction, or an error), a directive, or the instruction of pattern
// table entry step - first_entry.
enum Step : std::uint16_t {
    no_step,
    org_step,
    equ_step,
    db_step,
    dw_step,
    ds_step,
    end_step,
    first_entry
};

struct WorkingFields {
    std::string label;
    std::string mnemonic;
    std::string pattern;   // pass 1 only
    std::uint16_t step = no_step;
    std::string args[3];           // expression texts of the "*" positions
    std::int32_t values[3] = {};   // evaluated in pass 2, replaced by the checks
};

class AssemblyRun {
public:
    AssemblyRun(Assembly& out, const AssembleOptions& options, const Progress& progress,
                bool interactive)
        : out(out), options(options), progress(progress), interactive(interactive),
          symbols(out.symbols)
    {
    }

    // Set-up, both passes and the in-memory outputs.
    void run(std::string_view source);
    // Set-up and pass 1 only: the addresses and out.code_end.
    void run_pass1(std::string_view source);

    // A line error: the message replaces the line's last one and counts once.
    void report(int line, std::string_view message);

    // An unusable expression: one over the operator limit is reported as too
    // long, any other with the caller's message.
    void report_value(int line, std::string_view expression, std::string message)
    {
        report(line, expression_too_long(expression) ? expression_too_long_message()
                                                     : std::move(message));
    }

    LineRecord& record(int line) { return out.lines[static_cast<std::size_t>(line - 1)]; }
    std::int32_t eval(std::string_view text) const { return eval_expression(text, symbols, pc); }
    void show(const std::string& label1, const std::string& label2) const;
    void yield() const;

    Assembly& out;
    const AssembleOptions& options;
    const Progress& progress;
    const bool interactive;
    SymbolTable symbols;
    Scrambler scrambler;
    std::int32_t pc = 0;
    WorkingFields cur;
    std::string_view source;

private:
    void read_lines();
    void pass1_line(int line, std::string_view source_line);
    void pass2_line(int line);
    void encode_line(int line);
    void parse_instruction(std::string_view field);
    void build_pattern(std::string op1, std::string op2, std::string op3);
    void operand_rule(std::string_view t, std::string& expression);
    void keep_for_pass2();
    void take_from_pass2();

    // The expressions of the lines pass 2 handles, in their order, each after its length.
    std::string m_pass2_args;
    std::size_t m_pass2_read = 0;
};

// The table entry of a step, or nullptr for a directive.
const PatternEntry* step_entry(std::uint16_t step);

// Pattern "*" positions shown as "\xB1<num>" in messages.
std::string shown_pattern(std::string_view pattern);

// The directive and instruction handling of the two passes.
void size_instruction(AssemblyRun& run, int line);
// Appends the line's bytes to run.out.code; false when the line was refused.
bool encode_instruction(AssemblyRun& run, int line);

// The operand checks: an accepted value becomes its field form, a refused one
// reports the line and becomes 0.
void check_byte_arg(AssemblyRun& run, std::int32_t& v, int line);
void check_word_arg(AssemblyRun& run, std::int32_t& v, int line);
void check_index_offset(AssemblyRun& run, std::int32_t& v, int line);
void check_address_arg(AssemblyRun& run, std::int32_t& v, int line);
void check_relative_jump(AssemblyRun& run, std::int32_t& d, int line);
void check_rst_arg(AssemblyRun& run, std::int32_t& v, int line);
bool encode_db_list(AssemblyRun& run, std::string_view list, int line);
bool encode_dw_list(AssemblyRun& run, std::string_view list, int line);

// The listing with the tables and the error list, the image, the OBJ and HEX texts.
void write_outputs(AssemblyRun& run);

}   // namespace assembler
