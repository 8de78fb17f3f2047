// A command works within the folder its save reached, and the windows take what it wrote
// within that folder too, where their names reach it: its source's folder swapped for a
// link at any moment of the command (right after the save, while a box is open after a
// Save As, as the windows take its outputs, at a later Assemble from a window) changes
// nothing in the folder the link names, and no window ends up holding a file from there.
#include "tests/editor/windows/writing_commands.h"

#include "platform/path_walk.h"
#include "shell/files/output_plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

// When the folder is swapped.
enum class Moment {
    after_save,    // right after the command's save
    saved_box,     // a read-only source saved under another name, "Show Confirmations" on:
                   // while "File ... saved." is open
    asked_again,   // the same with the setting off: while the question over a held output
                   // of the new name is asked again (answered No)
    hand_over,     // as the windows take what the command wrote
    later,         // as the windows take it, and back once the command has ended; then
                   // Assemble from the window that took it
    // Not a swap: the folder stays, another user's own, and that user puts a link to the
    // user's private file of the same name at an output's name.
    link_at_hand_over,      // at the name of the output a window holds, as the windows take
                            // what the command wrote; then Assemble from that window
    link_before_assembly,   // at the compiled source's name, between the compile's check of
                            // it and its assembly
};

const char* moment_name(Moment m)
{
    switch (m) {
    case Moment::after_save: return "right after the save";
    case Moment::saved_box: return "during the saved box after a Save As";
    case Moment::asked_again: return "during the held-output question asked again";
    case Moment::hand_over: return "at the hand-over";
    case Moment::later: return "at the hand-over, then a later Assemble";
    case Moment::link_at_hand_over: return "a link at the held output's name at the hand-over";
    case Moment::link_before_assembly:
        return "a link at the compiled source's name before its assembly";
    }
    return "";
}

// A command that reads or removes files before it writes, the file whose save (or write)
// walks to the folder first, and every name the command's plan gives in that folder.
struct FolderCommand {
    const char* what;
    Cmd cmd;
    const char* saved;
    std::set<std::string> named;
    const char* witness;   // an output only a run in the folder reached leaves there
    const char* held;      // the output a window holds for the hand-over; "" for none
    bool by_assembler;     // the assembler editor holds it, and can assemble it later
};
const std::set<std::string> assembly_names = {"prog.asm", "prog.lst", "prog.obj", "prog.hex",
                                              "prog.bin"};
const std::set<std::string> compile_names = {"prog.bas", "prog.asm", "prog.lst",
                                             "prog.obj", "prog.hex", "prog.bin"};
const FolderCommand folder_commands[] = {
    {"Assemble", Cmd::assemble, "prog.asm", assembly_names, "prog.lst", "prog.lst", false},
    {"Assemble & Load", Cmd::assemble_load, "prog.asm", assembly_names, "prog.obj", "prog.lst",
     false},
    {"Assemble With TASM",
     Cmd::tasm,
     "prog.asm",
     {"prog.asm", "prog.lst", "prog.obj"},
     "prog.lst",
     "prog.lst",
     false},
    {"Compile", Cmd::compile, "prog.bas", {"prog.bas", "prog.asm"}, "prog.asm", "prog.asm", true},
    {"Compile & Assemble", Cmd::compile_assemble, "prog.bas", compile_names, "prog.lst", "prog.asm",
     true},
    {"Compile & Assemble & Load", Cmd::compile_load, "prog.bas", compile_names, "prog.obj",
     "prog.asm", true},
    {"interactive editor's Save Listing",
     Cmd::interactive_save,
     "out.asm",
     {"out.asm"},
     "out.asm",
     "out.asm",
     true},
    {"disassembler's Save Listing",
     Cmd::disassembler_save,
     "out.lst",
     {"out.lst"},
     "out.lst",
     "out.lst",
     false},
    {"Save Log File As", Cmd::save_log, "out.log", {"out.log"}, "out.log", "out.log", false},
};

bool saves_a_source(const FolderCommand& c)
{
    return c.cmd != Cmd::interactive_save && c.cmd != Cmd::disassembler_save
           && c.cmd != Cmd::save_log;
}

// Whether the row runs at `m`: the boxes of a Save As come only in a command that saves
// its source; a later Assemble only from the assembler editor.
bool applies(const FolderCommand& c, Moment m)
{
    switch (m) {
    case Moment::after_save: return true;
    case Moment::saved_box:
    case Moment::asked_again: return saves_a_source(c);
    case Moment::hand_over: return true;
    case Moment::later: return c.by_assembler;
    case Moment::link_at_hand_over: return true;
    case Moment::link_before_assembly:
        return c.cmd == Cmd::compile_assemble || c.cmd == Cmd::compile_load;
    }
    return false;
}

// The user's own files in the other folder, at every name the commands write.
const char* const others_files[] = {"prog.asm", "prog.bas", "prog.lst", "prog.obj", "prog.hex",
                                    "prog.bin", "out.asm",  "out.lst",  "out.log",  "new.asm",
                                    "new.bas",  "new.lst",  "new.obj",  "new.hex",  "new.bin"};

// The names a Save As under "new" gives.
std::set<std::string> renamed(const std::set<std::string>& names)
{
    std::set<std::string> both = names;
    for (const std::string& n : names) both.insert("new" + n.substr(n.find('.')));
    return both;
}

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
    HandOverHook hand_over{holders};
    CommandFolder()
    {
        store.save_setting_long("Generate OBJ File Copy", 1);
        store.save_setting("Generate OBJ File Copy Extension", "bin");
        ctx.file_holders = &hand_over;
    }
    ~CommandFolder() override { ctx.file_holders = &holders; }
    void run_row(const FolderCommand& c, Moment moment, bool others_link);
    // The command's source written in `proj` and opened in its window, where it saves one;
    // its path.
    QString open_source(const FolderCommand& c, const fs::path& proj)
    {
        const QString saved = shell::qt_path((proj / c.saved).string());
        const bool asm_source = std::string_view(c.saved).ends_with(".asm");
        if (!saves_a_source(c)) return saved;
        QFile f(saved);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(asm_source ? "\tLD A,1\r\n\tHALT\r\n" : "Dim i As Integer\r\ni = 5\r\nEnd\r\n");
        f.close();
        open_file(*(asm_source ? assembler : basic), saved);
        return saved;
    }
    void run_command(const FolderCommand& c)
    {
        run(*std::find_if(std::begin(writing_commands), std::end(writing_commands),
                          [&c](const WritingCommand& w) { return w.cmd == c.cmd; }));
    }
    void run_link_row(const FolderCommand& c, Moment moment);
    void run_table(bool others_link)
    {
        ASSERT_TRUE(assembler && basic && interactive && disassembler && log_viewer);
        for (const Moment moment : {Moment::after_save, Moment::saved_box, Moment::asked_again,
                                    Moment::hand_over, Moment::later})
            for (const FolderCommand& c : folder_commands)
                if (applies(c, moment)) run_row(c, moment, others_link);
        // Only another user may put a link in their own folder.
        if (!others_link) return;
        for (const Moment moment : {Moment::link_at_hand_over, Moment::link_before_assembly})
            for (const FolderCommand& c : folder_commands)
                if (applies(c, moment)) run_link_row(c, moment);
    }
};

// shared/proj is the folder the user works in, shared/swap a link to the user's folder
// mine; at the row's moment proj goes aside (to shared/walked) and the link takes its
// name. With `others_link` shared, proj and the link are another user's, as in a project
// folder of theirs the user may write in.
void CommandFolder::run_row(const FolderCommand& c, Moment moment, bool others_link)
{
    SCOPED_TRACE(testing::Message() << c.what << ", " << moment_name(moment)
                                    << (others_link ? ", another user's link" : ""));
    new_row();
    const fs::path shared = shell::byte_path(at(QStringLiteral("shared")));
    const fs::path proj = shared / "proj", swap = shared / "swap", walked = shared / "walked";
    const fs::path mine = shell::byte_path(at(QStringLiteral("mine")));
    for (const fs::path& f : {shared, proj, mine}) fs::create_directories(f);
    for (const char* name : others_files) {
        const fs::path p = mine / name;
        std::ofstream(p, std::ios::binary) << "the user's own " << name << "\r\n";
        // The sources private, the outputs as the assembler leaves them.
        const std::string_view n(name);
        ::chmod(p.c_str(), n.ends_with(".asm") || n.ends_with(".bas") ? 0600 : 0644);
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
    const bool renames = moment == Moment::saved_box || moment == Moment::asked_again;
    const std::string base = renames ? "new" : "prog";
    const auto named = [&base](const char* name) {
        const std::string n(name);
        return n.starts_with("prog.") ? base + n.substr(4) : n;
    };
    const QString saved = open_source(c, proj);
    // The window that takes an output, holding an older one with no edits (with an edit
    // where it is asked again).
    editor::SourceFileWindow* taker = c.by_assembler ? assembler : second;
    const fs::path held = proj / named(c.held);
    if (moment == Moment::hand_over || moment == Moment::later || moment == Moment::asked_again) {
        std::ofstream(held, std::ios::binary) << "\tNOP ; an older output\r\n";
        open_file(*taker, shell::qt_path(held.string()));
        if (moment == Moment::asked_again) taker->source_pane()->insert_text(QStringLiteral("x"));
    }
    if (!saves_a_source(c)) {
        dialogs.script_files({{saved, 1}});
        // "... already exists. Do you want to replace it?" Yes, where a window holds it.
        if (fs::exists(held)) dialogs.script_messages({Answer::yes});
    }
    m.memory.fill(0x11);
    bool swapped = false;
    const auto swap_folder = [&] {
        if (swapped) return;
        swapped = true;
        ::rename(proj.c_str(), walked.c_str());
        ::rename(swap.c_str(), proj.c_str());
    };
    const auto swap_back = [&] {
        ::rename(proj.c_str(), swap.c_str());
        ::rename(walked.c_str(), proj.c_str());
    };
    switch (moment) {
    case Moment::after_save:
        // Once the save has walked to proj and written there; a Save Listing, which
        // saves no source, once its save's walk has reached proj (the walk before it is
        // the look at the name before the overwrite question, which decides nothing the
        // write does).
        if (saves_a_source(c)) {
            shell::set_after_save_hook(swap_folder);
        } else {
            platform::set_after_walk_hook([&, walks = 0](const fs::path& walked_path) mutable {
                if (walked_path == proj / c.saved && ++walks == 2) swap_folder();
            });
        }
        break;
    case Moment::saved_box:
    case Moment::asked_again: {
        ASSERT_EQ(::chmod(saved.toLocal8Bit().constData(), 0444), 0);
        options.opt_confirmations = moment == Moment::saved_box;
        const QString again =
            shell::qt_path((proj / ("new" + std::string(c.saved).substr(4))).string());
        // "... is read-only; it was not written. Save it under another name?" Yes.
        dialogs.script_messages({Answer::yes});
        dialogs.script_files({{again, 1}});
        const QString box = moment == Moment::saved_box
                                ? QStringLiteral("File ")
                                : QStringLiteral(" will write a new file over ");
        dialogs.on_message = [&, box](const QString& text) {
            if (text.contains(box)) swap_folder();
        };
        // The question over the held output, asked again for the new name: No.
        if (moment == Moment::asked_again) dialogs.script_messages({Answer::no});
        break;
    }
    case Moment::hand_over:
    case Moment::later: hand_over.before = swap_folder; break;
    case Moment::link_at_hand_over:
    case Moment::link_before_assembly: break;   // their own rows: run_link_row
    }
    dialogs.clear_shown();
    run_command(c);
    platform::set_after_walk_hook(nullptr);
    shell::set_after_save_hook(nullptr);
    hand_over.before = nullptr;
    dialogs.on_message = nullptr;
    options.opt_confirmations = false;
    dialogs.clear_script();
    const QString told = dialogs.messages().join('|');
    ASSERT_TRUE(swapped) << "the folder was not swapped: " << told.toStdString();
    EXPECT_EQ(folder_state(mine), before) << told.toStdString();
    const std::set<std::string> plan_names = renames ? renamed(c.named) : c.named;
    for (const fs::directory_entry& e : fs::directory_iterator(walked))
        EXPECT_TRUE(plan_names.contains(e.path().filename().string()))
            << e.path().filename().string() << " is no name of the plan";
    // The command did its work where its save went.
    EXPECT_TRUE(fs::exists(walked / named(c.witness))) << told.toStdString();
    const std::map<std::string, FileState> reached = folder_state(walked);
    if (c.cmd == Cmd::assemble_load || c.cmd == Cmd::compile_load) {
        const auto image = reached.find(named("prog.obj"));
        ASSERT_NE(image, reached.end());
        EXPECT_TRUE(std::equal(image->second.bytes.begin(), image->second.bytes.end(),
                               m.memory.begin(),
                               [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
            << "the image loaded is not the one the command wrote";
    }
    if (moment != Moment::hand_over && moment != Moment::later) return;
    // At the hand-over the window's name led through the link into mine: what the
    // command wrote is not the file its name reaches, and the window keeps its text. A
    // compiled source becomes the assembler's all the same ("Automatically Select
    // Compiled ASM File", on): the command's file, taken within the folder it reached.
    const bool selected =
        c.cmd == Cmd::compile || c.cmd == Cmd::compile_assemble || c.cmd == Cmd::compile_load;
    const auto output = reached.find(named(c.held));
    ASSERT_NE(output, reached.end());
    const std::string older = "\tNOP ; an older output\r\n";
    const std::string shown = selected ? output->second.bytes : older;
    EXPECT_EQ(taker->file_path().toStdString(), held.string());
    EXPECT_EQ(taker->source_pane()->editor_bytes().toStdString(), shown);
    EXPECT_FALSE(taker->modified());
    if (moment != Moment::later) return;
    // Back 2 ms later, as a swap set off by the write would be; then F7 there. Where its
    // name leads to the command's file now, the question that its file changed outside
    // is answered Yes, as a user who believes the window's text is its own does.
    swap_back();
    dialogs.clear_shown();
    dialogs.script_messages({Answer::yes});
    trigger(assembler->action(QString::fromLatin1(asmedit::cmd::menuassemble)));
    dialogs.clear_script();
    EXPECT_EQ(
        dialogs.messages().filter(QStringLiteral(" has been changed outside this window")).size(),
        selected ? 0 : 1)
        << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(folder_state(mine), before) << dialogs.messages().join('|').toStdString();
    const std::map<std::string, FileState> after = folder_state(proj);
    ASSERT_TRUE(after.contains(named(c.held)));
    EXPECT_EQ(after.at(named(c.held)).bytes, shown);
    const std::string listing = fs::path(named(c.held)).stem().string() + ".lst";
    EXPECT_TRUE(after.contains(listing)) << dialogs.messages().join('|').toStdString();
}

// shared/proj is another user's folder (0777, not sticky) that the user works in; mine
// the user's private folder (0700) with a file at every name the commands write. At the
// row's moment the other user puts their link to the user's file of that name at the
// output's name in proj.
void CommandFolder::run_link_row(const FolderCommand& c, Moment moment)
{
    SCOPED_TRACE(testing::Message() << c.what << ", " << moment_name(moment));
    new_row();
    const fs::path shared = shell::byte_path(at(QStringLiteral("shared")));
    const fs::path proj = shared / "proj";
    const fs::path mine = shell::byte_path(at(QStringLiteral("mine")));
    for (const fs::path& f : {shared, proj, mine}) fs::create_directories(f);
    // A source that assembles: its text would reach a listing.
    const std::string secret = "the user's own ";
    for (const char* name : others_files) {
        const fs::path p = mine / name;
        std::ofstream(p, std::ios::binary) << "\tNOP ; " << secret << name << "\r\n";
        ::chmod(p.c_str(), 0600);
    }
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    for (const fs::path& f : {shared, proj}) ASSERT_EQ(::lchown(f.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(proj.c_str(), 0777), 0);
    const std::map<std::string, FileState> before = folder_state(mine);
    const QString saved = open_source(c, proj);
    // The window that takes the output holds an older one, unedited.
    editor::SourceFileWindow* taker = c.by_assembler ? assembler : second;
    const std::string linked = moment == Moment::link_at_hand_over ? c.held : "prog.asm";
    const fs::path held = proj / c.held;
    const std::string older = "\tNOP ; an older output\r\n";
    if (moment == Moment::link_at_hand_over) {
        std::ofstream(held, std::ios::binary) << older;
        open_file(*taker, shell::qt_path(held.string()));
    }
    if (!saves_a_source(c)) {
        dialogs.script_files({{saved, 1}});
        if (fs::exists(held)) dialogs.script_messages({Answer::yes});
    }
    m.memory.fill(0x11);
    bool put = false;
    const auto put_link = [&] {
        if (put) return;
        put = true;
        const fs::path name = proj / linked;
        fs::remove(name);
        fs::create_symlink(mine / linked, name);
        ::lchown(name.c_str(), 65534, 65534);
    };
    bool handed = false;
    if (moment == Moment::link_at_hand_over) {
        hand_over.before = put_link;
    } else {
        // The first walk to the BASIC source once the compiled source was handed over is
        // the assembly's, as it keeps its outputs off the source: the compile has checked
        // its file by then.
        hand_over.after = [&handed] { handed = true; };
        platform::set_after_walk_hook([&](const fs::path& walked_path) {
            if (handed && walked_path == proj / c.saved) put_link();
        });
    }
    dialogs.clear_shown();
    run_command(c);
    platform::set_after_walk_hook(nullptr);
    hand_over.before = nullptr;
    hand_over.after = nullptr;
    dialogs.clear_script();
    const QString told = dialogs.messages().join('|');
    ASSERT_TRUE(put) << "the link was not put: " << told.toStdString();
    // Nothing private left the user's folder, and nothing there changed.
    const auto nothing_leaked = [&](const QString& said) {
        EXPECT_EQ(folder_state(mine), before) << said.toStdString();
        for (const fs::directory_entry& e : fs::directory_iterator(proj)) {
            if (e.is_symlink()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(bytes.find(secret), std::string::npos)
                << e.path() << ": " << said.toStdString();
        }
        const std::string_view memory(reinterpret_cast<const char*>(m.memory.data()), 64);
        EXPECT_EQ(memory.find(secret), std::string_view::npos) << said.toStdString();
    };
    nothing_leaked(told);
    // Told once by the window that keeps its text, and by the assembly that refuses it.
    const QString said = moment == Moment::link_at_hand_over
                             ? QStringLiteral(" is no longer the command's output")
                             : QStringLiteral(" is no longer the file this command wrote");
    EXPECT_EQ(dialogs.messages().filter(said).size(), 1) << told.toStdString();
    if (moment != Moment::link_at_hand_over) return;
    // The window keeps its text, holding none of the private file.
    EXPECT_EQ(taker->file_path().toStdString(), held.string());
    EXPECT_EQ(taker->source_pane()->editor_bytes().toStdString(), older);
    if (!c.by_assembler) return;
    // F7 there; the question that its file changed outside is answered Yes, as a user who
    // believes the window's text is its own does. The link is not written through.
    dialogs.clear_shown();
    dialogs.script_messages({Answer::yes});
    trigger(assembler->action(QString::fromLatin1(asmedit::cmd::menuassemble)));
    dialogs.clear_script();
    nothing_leaked(dialogs.messages().join('|'));
    EXPECT_TRUE(fs::is_symlink(held));
}

// A command resolved its source's folder by name again after the save: the stale
// outputs were removed by name, the source read by name, the outputs written by name.
// The folder swapped for a link right after the save had F7 delete the user's own
// prog.lst and prog.obj in the folder the link named, and assemble the private
// prog.asm there. A box between the save and the command ran the event loop, which
// dropped the folder the save had reached, and the command walked the name again; a
// window taking an output read it anew by its path, from the other folder, and the
// next Assemble saved that text back where the window's path led. Every command keeps
// to the folder its save reached, and every window takes its output there: the other
// folder keeps every file's bytes and mode, nothing the plan did not name appears in
// the folder reached, and the window holds what the command wrote.
TEST_F(CommandFolder, AFolderSwappedForTheUsersOwnLinkAtAnyMomentChangesNothingThere)
{
    run_table(false);
}

// The same with the project folder another user's, who swaps in their own link. And,
// that folder staying, a link of that user's to the user's private file put at an output's
// name after the write: at the hand-over the Assembler showed the private text under the
// shared name, and its next Assemble rewrote the private file through the link and wrote
// a listing of it into that user's folder; between Compile & Assemble's check of its
// compiled file and the assembly, the private text was assembled into the outputs there.
// A window and every later step take only the file the command wrote: anything else at
// the name is no longer its output, told once, the window keeping its text, and a save
// never follows a link of another user that took its file's name since.
TEST_F(CommandFolder, AFolderSwappedForAnotherUsersLinkAtAnyMomentChangesNothingThere)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a folder and a link to another user";
    run_table(true);
}

}   // namespace
