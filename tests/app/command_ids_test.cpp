/*
 * Walks the source tree's listed folders and fails on two kinds of command-id misuse. The first
 * test reads every .cpp and .h file outside the *command_ids.h headers and reports each quoted
 * "menu..." or "cmd_..." literal, minus the pairs in not_ids. The second test collects each id
 * text from the declarations in those headers and reports any text that more than one header
 * declares, unless the text is in own_in_each_window. Both walks share folders and declares_ids,
 * so the same files count as declaration headers in both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Texts shaped like a command id that are not one.
struct NotAnId {
    // Compared with the path relative to the root in generic form, so it uses forward slashes.
    const char* file;   // relative to the source tree
    const char* text;   // the literal without its quotes
    const char* why;
};
// An entry exempts one text in one file only; the same text in any other file is still reported.
constexpr NotAnId not_ids[] = {
    {"tests/shell_ui/tool_window_test.cpp", "menu1",
     "names of its own for the named-actions table"},
    {"tests/shell_ui/tool_window_test.cpp", "menumarks", "names of its own"},
    {"tests/shell_ui/tool_window_test.cpp", "menuclear", "names of its own"},
    {"tests/shell_ui/tool_window_test.cpp", "menugo", "names of its own"},
    {"tests/shell_ui/tool_window_test.cpp", "menunone", "a name nobody added"},
    {"tests/services/auto_start_test.cpp", "menu", "the prefix every Tools item shares"},
    {"tests/editor/ui/source_file_window_test.cpp", "menutfocus", "the item of a made-up editor"},
};

// Linear scan; true only when both the file and the text match an entry exactly.
bool allowed(const std::string& file, const std::string& text)
{
    for (const NotAnId& n : not_ids)
        if (file == n.file && text == n.text) return true;
    return false;
}

// Only these top-level folders are walked, so files in any other directory under the root are
// never read; a folder that does not exist is skipped.
const char* const folders[] = {"app",      "asm",   "asmedit", "basic",  "basicedit", "bench",
                               "core",     "debug", "disasm",  "editor", "look",      "platform",
                               "services", "shell", "tests",   "views"};

// Suffix match on the file name: "asmedit_command_ids.h" and "command_ids.h" both count. The size
// check keeps compare from starting before the name on names shorter than the suffix.
bool declares_ids(const fs::path& p)
{
    const std::string name = p.filename().string();
    const std::string tail = "command_ids.h";
    return name.size() >= tail.size()
           && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Each "menu..." or "cmd_..." literal outside a *command_ids.h header, as
// "file:line: literal". Comments are left out: they may name an id.
std::vector<std::string> id_literals_outside_declarations(const fs::path& root)
{
    // Group 1 is the text without quotes; since the tail may be empty, a bare "menu" literal also
    // matches.
    static const std::regex literal("\"((?:menu|cmd_)[A-Za-z0-9_]*)\"");
    std::vector<std::string> found;
    for (const char* folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& p = entry.path();
            const std::string ext = p.extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || declares_ids(p))
                continue;
            const std::string rel = fs::relative(p, root).generic_string();
            // This file holds such literals in its own tables and is left out of the scan.
            if (rel == "tests/app/command_ids_test.cpp") continue;
            std::ifstream in(p, std::ios::binary);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                // Only a "//" before the first quote on the line ends it; when a string comes
                // first, the rest of the line, comment included, is still scanned.
                const std::size_t comment = line.find("//");
                const std::size_t quote = line.find('"');
                if (comment != std::string::npos && (quote == std::string::npos || comment < quote))
                    line.erase(comment);
                for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m)
                    if (!allowed(rel, (*m)[1].str()))
                        found.push_back(rel + ":" + std::to_string(number) + ": " + (*m)[0].str());
            }
        }
    }
    return found;
}

TEST(CommandIds, NoIdIsWrittenOutsideItsDeclaration)
{
    // The root must hold shell/, so a wrong root stops the test instead of passing on an empty
    // walk.
    const fs::path root = CORVANTIS_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "shell")) << "no source tree at " << root;
    for (const std::string& place : id_literals_outside_declarations(root))
        ADD_FAILURE() << place << " names a command id; use its constant";
}

// Names that several windows give each to an item or menu of their own (each
// window's first menu, its Open, Save, Print, Copy ...). Any other text is one
// window's item, declared once and used across folders by that one constant.
constexpr const char* own_in_each_window[] = {
    "menu1",    "menu2",     "menu3",      "menu4",       "menuopen",
    "menusave", "menuprint", "menucopy",   "menureload",  "menustart",
    "menustep", "menustop",  "menuoffset", "menuconfirm", "menufocus",
};

// Each id text with the *command_ids.h headers that declare it.
std::map<std::string, std::vector<std::string>> declared_texts(const fs::path& root)
{
    // The whole declaration must sit on one line in exactly this form; group 1 is the id text.
    static const std::regex declaration(
        "inline constexpr char [A-Za-z0-9_]+\\[\\] = \"([A-Za-z0-9_]+)\";");
    std::map<std::string, std::vector<std::string>> found;
    for (const char* folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || !declares_ids(p)) continue;
            std::ifstream in(p, std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                for (std::sregex_iterator m(line.begin(), line.end(), declaration), end; m != end;
                     ++m)
                    found[(*m)[1].str()].push_back(fs::relative(p, root).generic_string());
        }
    }
    return found;
}

TEST(CommandIds, EachTextIsDeclaredInOneHeader)
{
    const fs::path root = CORVANTIS_SOURCE_DIR;
    const auto texts = declared_texts(root);
    // A root without this known id means no headers were read, so the loop below would pass
    // vacuously.
    ASSERT_TRUE(texts.count("menuassembler")) << "no command ids found under " << root;
    for (const auto& [text, headers] : texts) {
        // Texts declared once, or named in own_in_each_window, are skipped.
        if (headers.size() < 2
            || std::find(std::begin(own_in_each_window), std::end(own_in_each_window), text)
                   != std::end(own_in_each_window))
            continue;
        std::string where;
        for (const std::string& h : headers) where += " " + h;
        ADD_FAILURE() << '"' << text << "\" is declared in" << where
                      << "; keep the one of the window that adds the item";
    }
}

}   // namespace
