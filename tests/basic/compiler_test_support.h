#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "basic/compiler.h"
#include "platform/path_walk.h"

// Compiles BASIC sources in a private folder and hands back what the
// compiler wrote and showed.
namespace basic::testing {

class CompileFolder {
public:
    CompileFolder()
    {
        static std::atomic<int> counter{0};
        m_dir =
            std::filesystem::temp_directory_path()
            / ("corvantis_basic_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_dir);
        options.last_path = m_dir.string() + "/";
        options.opt_optimize_variables = false;
    }
    ~CompileFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_dir / name); }
    std::string path() const { return m_dir.string() + "/"; }

    // One compilation of source as prog.bas; the state stays for inspection.
    std::string compile(const std::string& source, const std::string& name = "prog.bas")
    {
        state = CompilerState{};
        state.options = options;
        // The folder as the command's save reached it, where the compile writes.
        if (!state.options.folder)
            state.options.folder =
                platform::reach(state.options.last_path, platform::LastPart::folder);
        state.host = host;
        if (line_limit) state.comp_line_limit = *line_limit;
        std::string result;
        compile_basic(state, name, source, result);
        return result;
    }
    std::string asm_text(const std::string& name = "prog.asm") const { return read(name); }
    std::string last_message() const
    {
        return state.shown_messages.empty() ? std::string() : state.shown_messages.back();
    }

    CompileOptions options;
    CompilerHost host;
    std::optional<std::int64_t> line_limit;   // a lower bound on lines than the source's
    CompilerState state;

private:
    std::filesystem::path m_dir;
};

// The text of a file of the compiler fixtures; a missing one fails naming its path.
inline std::string compiler_fixture(const std::string& name)
{
    const std::string path = std::string(CORVANTIS_FIXTURES) + "/compiler/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "fixture not found: " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compiles the fixture name.bas and expects name.asm to the byte.
inline void expect_golden_output(const std::string& name, bool init_variables)
{
    CompileFolder f;
    f.options.opt_init_variables = init_variables;
    f.compile(compiler_fixture(name + ".bas"));
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    EXPECT_EQ(f.asm_text(), compiler_fixture(name + ".asm"));
}

// Lines joined with CR LF, as the compiler writes them (each line ended).
inline std::string crlf_lines(const std::vector<std::string>& lines)
{
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
}

// Compiles source and expects it to stop at `line` with the whole box text:
// the line prefix, that source line and the message; no file is written.
inline void expect_compile_error(const std::string& source, long line, const std::string& message)
{
    CompileFolder f;
    EXPECT_EQ(f.compile(source), "");
    EXPECT_EQ(f.state.compile_error_line, line);
    std::size_t start = 0;
    for (long n = 1; n < line && start != std::string::npos; ++n) {
        start = source.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    const std::string text =
        start == std::string::npos ? "" : source.substr(start, source.find('\n', start) - start);
    EXPECT_EQ(f.last_message(),
              "Error in line " + std::to_string(line) + ":\r\n" + text + "\r\n" + message);
    EXPECT_FALSE(f.exists("prog.asm"));
}

}   // namespace basic::testing
