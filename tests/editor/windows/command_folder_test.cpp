// A command works within the folder its save reached: its source's folder swapped for a
// link right after the save changes nothing in the folder the link names.
#include "tests/editor/windows/writing_commands.h"

#include "platform/path_walk.h"
#include "shell/files/output_plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

// A command that reads or removes files before it writes, the file whose save (or write)
// walks to the folder first, and every name the command's plan gives in that folder.
struct FolderCommand {
    const char* what;
    Cmd cmd;
    const char* saved;
    std::set<std::string> named;
    const char* witness;   // an output only a run in the folder reached leaves there
};
const std::set<std::string> assembly_names = {"prog.asm", "prog.lst", "prog.obj", "prog.hex",
                                              "prog.bin"};
const std::set<std::string> compile_names = {"prog.bas", "prog.asm", "prog.lst",
                                             "prog.obj", "prog.hex", "prog.bin"};
const FolderCommand folder_commands[] = {
    {"Assemble", Cmd::assemble, "prog.asm", assembly_names, "prog.lst"},
    {"Assemble & Load", Cmd::assemble_load, "prog.asm", assembly_names, "prog.obj"},
    {"Assemble With TASM", Cmd::tasm, "prog.asm", {"prog.asm", "prog.lst", "prog.obj"}, "prog.lst"},
    {"Compile", Cmd::compile, "prog.bas", {"prog.bas", "prog.asm"}, "prog.asm"},
    {"Compile & Assemble", Cmd::compile_assemble, "prog.bas", compile_names, "prog.lst"},
    {"Compile & Assemble & Load", Cmd::compile_load, "prog.bas", compile_names, "prog.obj"},
    {"interactive editor's Save Listing", Cmd::interactive_save, "out.asm", {"out.asm"}, "out.asm"},
};

// The user's own files in the other folder, at every name the commands write.
const char* const others_files[] = {"prog.asm", "prog.bas", "prog.lst", "prog.obj",
                                    "prog.hex", "prog.bin", "out.asm"};

struct FileState {
    std::string bytes;
    mode_t mode = 0;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& s, std::ostream* os)
{
    *os << std::oct << s.mode << std::dec << " \"" << s.bytes.substr(0, 40) << '"';
}

std::map<std::string, FileState> folder_state(const fs::path& folder)
{
    std::map<std::string, FileState> state;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        QFile f(shell::qt_path(e.path().string()));
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
        state[e.path().filename().string()] = {bytes.toStdString(), st.st_mode};
    }
    return state;
}

struct CommandFolder : WritingCommands {
    CommandFolder()
    {
        store.save_setting_long("Generate OBJ File Copy", 1);
        store.save_setting("Generate OBJ File Copy Extension", "bin");
    }
    void run_row(const FolderCommand& c, bool others_link);
};

// shared/proj is the folder the user works in, shared/swap a link to the user's folder
// mine; once the save has walked to proj, proj goes aside (to shared/walked) and the link
// takes its name. With `others_link` shared, proj and the link are another user's, as
// in a project folder of theirs the user may write in.
void CommandFolder::run_row(const FolderCommand& c, bool others_link)
{
    SCOPED_TRACE(testing::Message() << c.what << (others_link ? ", another user's link" : ""));
    new_row();
    const fs::path shared = shell::byte_path(at(QStringLiteral("shared")));
    const fs::path proj = shared / "proj", swap = shared / "swap", walked = shared / "walked";
    const fs::path mine = shell::byte_path(at(QStringLiteral("mine")));
    for (const fs::path& f : {shared, proj, mine}) fs::create_directories(f);
    for (const char* name : others_files) {
        const fs::path p = mine / name;
        std::ofstream(p, std::ios::binary) << "the user's own " << name << "\r\n";
        // The source private, the outputs as the assembler leaves them.
        ::chmod(p.c_str(), std::string_view(name).ends_with(".asm") ? 0600 : 0644);
    }
    fs::create_directory_symlink(mine, swap);
    if (others_link) {
        for (const fs::path& f : {shared, proj, swap})
            ASSERT_EQ(::lchown(f.c_str(), 65534, 65534), 0) << f;
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(proj.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    }
    const std::map<std::string, FileState> before = folder_state(mine);
    const QString saved = shell::qt_path((proj / c.saved).string());
    if (c.cmd == Cmd::interactive_save) {
        dialogs.script_files({{saved, 1}});
    } else {
        const bool asm_source = std::string_view(c.saved).ends_with(".asm");
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(asm_source ? "\tLD A,1\r\n\tHALT\r\n" : "Dim i As Integer\r\ni = 5\r\nEnd\r\n");
        f.close();
        open_file(*(asm_source ? assembler : basic), saved);
    }
    m.memory.fill(0x11);
    bool swapped = false;
    const auto swap_folder = [&] {
        if (swapped) return;
        swapped = true;
        ::rename(proj.c_str(), walked.c_str());
        ::rename(swap.c_str(), proj.c_str());
    };
    // Once the save has walked to proj and written there; a Save Listing, which saves
    // no source, once its one walk has reached proj.
    if (c.cmd == Cmd::interactive_save) {
        platform::set_after_walk_hook([&](const fs::path& walked_path) {
            if (walked_path == proj / c.saved) swap_folder();
        });
    } else {
        shell::set_after_save_hook(swap_folder);
    }
    dialogs.clear_shown();
    run(*std::find_if(std::begin(writing_commands), std::end(writing_commands),
                      [&c](const WritingCommand& w) { return w.cmd == c.cmd; }));
    platform::set_after_walk_hook(nullptr);
    shell::set_after_save_hook(nullptr);
    dialogs.clear_script();
    ASSERT_TRUE(swapped) << "the save did not walk to " << saved.toStdString();
    EXPECT_EQ(folder_state(mine), before) << dialogs.messages().join('|').toStdString();
    for (const fs::directory_entry& e : fs::directory_iterator(walked))
        EXPECT_TRUE(c.named.contains(e.path().filename().string()))
            << e.path().filename().string() << " is no name of the plan";
    // The command did its work where its save went.
    EXPECT_TRUE(fs::exists(walked / c.witness)) << dialogs.messages().join('|').toStdString();
    if (c.cmd == Cmd::assemble_load || c.cmd == Cmd::compile_load) {
        const std::map<std::string, FileState> reached = folder_state(walked);
        const auto image = reached.find("prog.obj");
        ASSERT_NE(image, reached.end());
        EXPECT_TRUE(std::equal(image->second.bytes.begin(), image->second.bytes.end(),
                               m.memory.begin(),
                               [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
            << "the image loaded is not the one the command wrote";
    }
}

// A command resolved its source's folder by name again after the save: the stale
// outputs were removed by name, the source read by name, the outputs written by name.
// The folder swapped for a link right after the save had F7 delete the user's own
// prog.lst and prog.obj in the folder the link named, and assemble the private
// prog.asm there. Every command that reads or removes before it writes keeps to the
// folder its save reached: the other folder keeps every file's bytes and mode, and
// nothing the plan did not name appears in the folder reached.
TEST_F(CommandFolder, AFolderSwappedForTheUsersOwnLinkAfterTheSaveChangesNothingThere)
{
    ASSERT_TRUE(assembler && basic && interactive && disassembler && log_viewer);
    for (const FolderCommand& c : folder_commands) run_row(c, false);
}

// The same with the project folder another user's, who swaps in their own link.
TEST_F(CommandFolder, AFolderSwappedForAnotherUsersLinkAfterTheSaveChangesNothingThere)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a folder and a link to another user";
    ASSERT_TRUE(assembler && basic && interactive && disassembler && log_viewer);
    for (const FolderCommand& c : folder_commands) run_row(c, true);
}

}   // namespace
