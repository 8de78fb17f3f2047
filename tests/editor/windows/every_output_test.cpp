// What an assembly writes beside its source, from the assembler editor and from the
// BASIC compiler window, against the sources in the same folder.
#include "tests/editor/windows/writing_commands.h"

#include "asmedit/interactive_editor_window.h"
#include "debug/log_viewer_window.h"
#include "asmedit/source_commands.h"
#include "basicedit/basic_source_rules.h"
#include "disasm/disasm_command_ids.h"
#include "disasm/disassembler_window.h"
#include "platform/file_names.h"
#include "shell/files/file_access.h"
#include "tests/support/bind_mount.h"
#include "tests/support/qt_print.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;

// The extensions the editors' file choosers offer: "*.bas" and the like, not "*.*".
std::set<QString> source_extensions_offered()
{
    std::set<QString> found;
    for (const editor::SourceFileKind* k :
         {&asmedit::assembler_source_kind, &basicedit::basic_source_kind}) {
        const QRegularExpression pattern(QStringLiteral("\\*\\.([a-z0-9]+)"));
        for (const QRegularExpressionMatch& m :
             pattern.globalMatch(QString::fromLatin1(k->file_filter)))
            found.insert(m.captured(1));
        found.insert(QString::fromLatin1(k->extension).mid(1));
    }
    return found;
}

// With the OBJ copy's extension "bas", Compile & Assemble deleted c.bas before the
// assembly and wrote the image under its name; the assembler's Assemble did the same
// to a c.bas beside c.asm. No extension of a source the editors open is taken, at
// the prompt or from the settings, and the copy never replaces a file an editor holds.
TEST_F(EveryOutput, NoAssemblyDeletesOrReplacesASourceOrAFileAnEditorHolds)
{
    // The commands save the sources first: without a marks line they keep their bytes.
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    store.save_setting_long("Compiler Save Bookmarks And Breakpoints", 0);
    auto* assembler = open_editor(Form::assembler_editor);
    auto* basic = open_editor(Form::basic_editor);
    auto* second = open_editor(Form::basic_editor_2);
    ASSERT_TRUE(assembler && basic && second);
    store.save_setting("Generate HEX File Also", "OFF");

    // What Compile writes for c.bas, to tell the compiled source from anything else.
    fresh_folder(*assembler, *basic);
    command(*basic, basicedit::cmd::menucompile);
    const QByteArray compiled = read(c_asm);
    ASSERT_TRUE(compiled.contains("; User code start")) << compiled.constData();

    struct Case {
        QString ext;
        bool taken;            // the prompt takes it, and the copy may be made
        bool held_by_editor;   // c.<ext> is open in the second BASIC editor
    };
    std::vector<Case> cases{{QStringLiteral("bas"), false, false}};
    for (const QString& e : source_extensions_offered())
        if (e != QStringLiteral("bas")) cases.push_back({e, false, false});
    cases.push_back({QStringLiteral("bin"), true, false});
    cases.push_back({QStringLiteral("txt"), true, true});

    struct Command {
        const char* what;
        editor::SourceFileWindow* window;
        const char* item;
    };
    const Command commands[] = {{"Assemble", assembler, asmedit::cmd::menuassemble},
                                {"Compile & Assemble", basic, basicedit::cmd::menucompileassemble}};

    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext.toStdString());
        EXPECT_EQ(prompt_takes(*assembler, k.ext), k.taken);
        if (!k.taken) {
            EXPECT_EQ(dialogs.popups().back(), QStringLiteral("Incorrect file extension entered '")
                                                   + k.ext + QStringLiteral("'."));
        }
        // Stored as an older settings file or a hand may hold it.
        store.save_setting_long("Generate OBJ File Copy", 1);
        store.save_setting("Generate OBJ File Copy Extension", k.ext.toStdString());
        for (const Command& c : commands) {
            SCOPED_TRACE(c.what);
            fresh_folder(*assembler, *basic);
            const QString copy = folder + QStringLiteral("c.") + k.ext;
            const QByteArray held_bytes = "someone's notes\r\n";
            if (k.held_by_editor)
                open_file(*second, write(QStringLiteral("c.") + k.ext, held_bytes));
            dialogs.clear_shown();
            command(*c.window, c.item);

            const bool basic_command = c.window == basic;
            EXPECT_EQ(read(c_bas), basic_source);
            EXPECT_EQ(read(c_asm), basic_command ? compiled : asm_source);
            const QByteArray obj = read(folder + QStringLiteral("c.obj"));
            ASSERT_FALSE(obj.startsWith("<missing"));
            if (k.held_by_editor) {
                EXPECT_EQ(read(copy), held_bytes);
                EXPECT_EQ(dialogs.messages().filter(QStringLiteral("OBJ file copy")).size(), 1);
            } else if (k.taken) {
                EXPECT_EQ(read(copy), obj);
            }
        }
    }
}

// ---- What may stand at the names a command writes ----

enum class Hazard {
    link_to_source,
    link_to_held,
    link_elsewhere,
    held_with_edits,
    link_to_held_with_edits,
    save_as_onto_held_link,
    save_as_onto_other_output,
    read_only_source,
    hard_link_held,
    source_linked_to_output,
    saved_in_other_letters_onto_output_link,
    saved_with_extension_onto_output_link,
    held_without_edits,
    refused_image,
    // Root only: another user's link, a folder mounted again.
    others_link,
    mounted_held,
};
struct HazardCase {
    const char* what;
    Hazard hazard;
};
const HazardCase hazards[] = {
    {"a link to the source", Hazard::link_to_source},
    {"a link to a file a window holds", Hazard::link_to_held},
    {"a link to a file elsewhere", Hazard::link_elsewhere},
    {"a window holding it with unsaved edits", Hazard::held_with_edits},
    {"the user's own link at the name chosen to a file a window holds with unsaved edits",
     Hazard::link_to_held_with_edits},
    {"Save As at the question onto a link to the held file", Hazard::save_as_onto_held_link},
    {"Save As at the question onto a link to another output", Hazard::save_as_onto_other_output},
    {"a read-only source saved under another name", Hazard::read_only_source},
    {"a window holding another hard link to it with unsaved edits", Hazard::hard_link_held},
    {"the source a link to it, holding the only text", Hazard::source_linked_to_output},
    {"a read-only source saved in other letters onto the user's link to it",
     Hazard::saved_in_other_letters_onto_output_link},
    {"a read-only source saved with its extension onto the user's link to it",
     Hazard::saved_with_extension_onto_output_link},
    {"a window holding it without edits", Hazard::held_without_edits},
    {"the image refused (a folder at its name)", Hazard::refused_image},
};
// Only root may give a link away or mount a folder again.
const HazardCase root_hazards[] = {
    {"another user's link in a shared folder", Hazard::others_link},
    {"a window holding it with unsaved edits through the folder mounted again",
     Hazard::mounted_held},
};

// The rows left out are left out on purpose:
// - a link at the name a Save Listing, Save Memory or Save Log File writes (to a source,
//   a held file, elsewhere): the user names that file in the dialog and answers the
//   overwrite question for it, and the user's own link is followed as Save As follows
//   it, which the rows of a window holding the file it leads to check;
// - every question for the autosave copy: it runs on a timer and never asks; a window
//   holding a copy finds the change at its next save, which asks;
// - a Save As onto another output where the run writes one file (Compile, Save Listing);
// - a read-only source for the Save Listings (they have none) and the autosave copy (it
//   never writes the source);
// - a source linked to an output for the autosave copy: the copy holds the source's own
//   text with its edits, which the link then names;
// - a refused image for the commands that load none.
bool applies(const WritingCommand& c, Hazard h)
{
    switch (h) {
    case Hazard::link_to_source:
    case Hazard::link_to_held:
    case Hazard::link_elsewhere: return c.program_named;
    case Hazard::others_link:
    case Hazard::held_without_edits: return true;
    case Hazard::link_to_held_with_edits: return c.asks && !c.program_named;
    case Hazard::held_with_edits:
    case Hazard::save_as_onto_held_link:
    case Hazard::mounted_held:
    case Hazard::hard_link_held: return c.asks;
    case Hazard::source_linked_to_output: return *c.source && c.cmd != Cmd::autosave;
    case Hazard::refused_image: return c.cmd == Cmd::assemble_load || c.cmd == Cmd::compile_load;
    case Hazard::save_as_onto_other_output: return c.asks && *c.other;
    case Hazard::read_only_source:
    case Hazard::saved_in_other_letters_onto_output_link:
    case Hazard::saved_with_extension_onto_output_link: return c.asks && *c.source;
    }
    return false;
}

struct EveryWritingCommand : WritingCommands {
    void run_row(const WritingCommand& c, const HazardCase& h);
};

void EveryWritingCommand::run_row(const WritingCommand& c, const HazardCase& h)
{
    SCOPED_TRACE(testing::Message() << c.what << ", " << h.what);
    const QByteArray held_text = "held output\r\n";
    new_row();
    const QString base =
        h.hazard == Hazard::read_only_source ? QStringLiteral("new") : QStringLiteral("prog");
    const auto name = [&base](const char* pattern) {
        return QString::fromLatin1(pattern).replace(QStringLiteral("%1"), base);
    };
    const QString target = at(name(c.target));
    QString kept;   // the file the row keeps
    QByteArray kept_bytes;
    const QString source = QString::fromLatin1(c.source);
    // The name the window opens: the source's, or one the save changes into it.
    QString opened = source;
    if (h.hazard == Hazard::saved_in_other_letters_onto_output_link)
        opened = source.chopped(3) + source.right(3).toUpper();
    if (h.hazard == Hazard::saved_with_extension_onto_output_link) opened = source.chopped(4);
    QByteArray text;
    if (editor::SourceFileWindow* w = commanding(c)) {
        text = source.endsWith(QStringLiteral(".asm")) ? asm_source : basic_source;
        if (h.hazard == Hazard::source_linked_to_output) {
            // The only copy of the text is at the output's name.
            kept = put(name(c.target), text);
            link(at(source), name(c.target));
        } else {
            put(opened, text);
        }
        open_file(*w, at(opened));
        if (c.cmd == Cmd::autosave)
            w->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
    }

    QString asked_about;           // the file the question names; none: no question
    std::vector<Answer> answers;   // to the boxes after the overwrite question
    std::vector<QString> chosen;   // in the file dialogs after the command's own
    std::unique_ptr<corvantis_test::BindMount> mount;
    const auto hold_with_edits = [&](const QString& p) {
        open_file(*second, p);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        asked_about = p;
    };
    switch (h.hazard) {
    case Hazard::link_to_source:
        kept = at(QString::fromLatin1(c.source));
        link(target, kept);
        break;
    case Hazard::link_to_held:
        kept = put(QStringLiteral("notes.txt"), "someone's notes\r\n");
        open_file(*second, kept);
        link(target, kept);
        break;
    case Hazard::link_elsewhere:
        QDir().mkpath(at(QStringLiteral("elsewhere")));
        kept = put(QStringLiteral("elsewhere/keep.txt"), "kept elsewhere\r\n");
        link(target, kept);
        break;
    case Hazard::others_link: {
        const QString shared = platform::folder_of(target);
        QDir().mkpath(at(QStringLiteral("mine")));
        kept = put(QStringLiteral("mine/file.txt"), "the user's own file\r\n");
        link(target, kept);
        ASSERT_TRUE(give_to_another_user(target)) << target.toStdString();
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        break;
    }
    case Hazard::held_with_edits:
        kept = put(name(c.target), held_text);
        hold_with_edits(kept);
        answers = {Answer::cancel};
        break;
    case Hazard::link_to_held_with_edits:
        kept = put(QStringLiteral("held.asm"), held_text);
        hold_with_edits(kept);
        link(target, kept);
        answers = {Answer::cancel};
        break;
    case Hazard::mounted_held: {
        kept = put(name(c.target), held_text);
        const QString again = folder + QStringLiteral("again%1/").arg(rows);
        QDir().mkpath(again);
        mount = std::make_unique<corvantis_test::BindMount>(shell::byte_path(row),
                                                            shell::byte_path(again));
        ASSERT_TRUE(mount->mounted()) << again.toStdString();
        hold_with_edits(again + name(c.target));
        answers = {Answer::cancel};
        break;
    }
    case Hazard::save_as_onto_held_link:
        kept = put(name(c.target), held_text);
        hold_with_edits(kept);
        link(at(QStringLiteral("mine.bas")), kept);
        // Yes to the question, then Save As onto mine.bas, Yes to overwriting it.
        answers = {Answer::yes, Answer::yes};
        chosen = {at(QStringLiteral("mine.bas"))};
        break;
    case Hazard::save_as_onto_other_output:
        kept = put(name(c.other), "an older output\r\n");
        hold_with_edits(put(name(c.target), held_text));
        link(at(QStringLiteral("other.bas")), kept);
        answers = {Answer::yes, Answer::yes};
        chosen = {at(QStringLiteral("other.bas"))};
        break;
    case Hazard::read_only_source:
        kept = put(name(c.target), held_text);
        hold_with_edits(kept);
        QFile::setPermissions(at(QString::fromLatin1(c.source)), QFile::ReadOwner);
        // "... is read-only; ... Save it under another name?" Yes, new.<ext>;
        // then the question over the held output: Cancel.
        answers = {Answer::yes, Answer::cancel};
        chosen = {at(QStringLiteral("new") + QString::fromLatin1(c.source).mid(4))};
        break;
    case Hazard::hard_link_held:
        kept = at(QStringLiteral("hard.bas"));
        std::filesystem::create_hard_link(shell::byte_path(put(name(c.target), held_text)),
                                          shell::byte_path(kept));
        open_file(*second, kept);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        break;
    case Hazard::source_linked_to_output: break;
    case Hazard::saved_in_other_letters_onto_output_link:
    case Hazard::saved_with_extension_onto_output_link:
        // The source's own name is the user's link to an older output.
        kept = put(name(c.target), "an older output\r\n");
        link(at(source), name(c.target));
        QFile::setPermissions(at(opened), QFile::ReadOwner);
        // "... is read-only; ... Save it under another name?" Yes, the source's own
        // name; Yes to overwriting it.
        answers = {Answer::yes, Answer::yes};
        chosen = {at(source)};
        break;
    case Hazard::held_without_edits:
        if (c.program_named) {
            kept = put(name(c.target), held_text);
        } else {
            // The user's own link at the name chosen, to a file a window holds.
            kept = put(QStringLiteral("held.asm"), held_text);
            link(target, kept);
        }
        open_file(*second, kept);
        break;
    case Hazard::refused_image:
        // A folder at the image's name: no deletion takes it, and the write is refused.
        QDir().mkpath(at(QStringLiteral("prog.obj")));
        kept = put(QStringLiteral("prog.obj/inside"), "\xAA\xBB");
        m.memory[0] = 0x11;
        break;
    }
    if (kept_bytes.isNull()) kept_bytes = read(kept);
    // The user names the target of a Save Listing, Yes to overwriting it.
    if (!c.program_named) {
        dialogs.script_files({{target, 1}});
        if (QFileInfo::exists(target)) dialogs.script_messages({Answer::yes});
    }
    for (Answer a : answers) dialogs.script_messages({a});
    for (const QString& f : chosen) dialogs.script_files({{f, 1}});
    dialogs.clear_shown();
    run(c);
    EXPECT_TRUE(dialogs.script_used_up()) << dialogs.messages().join('|').toStdString();
    dialogs.clear_script();
    const QStringList questions =
        dialogs.messages().filter(QStringLiteral(" will write a new file over "));
    const QString witness = *c.witness ? at(name(c.witness)) : QString();
    switch (h.hazard) {
    case Hazard::link_to_source:
    case Hazard::link_to_held:
    case Hazard::link_elsewhere:
    case Hazard::others_link:
        EXPECT_EQ(read(kept), kept_bytes);
        EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
        // A name the program gives its output holds a file, no link; another user's link
        // there is left, by the removal and by the write alike.
        if (c.program_named) {
            EXPECT_EQ(QFileInfo(target).isSymLink(), h.hazard == Hazard::others_link);
        }
        break;
    case Hazard::held_with_edits:
    case Hazard::link_to_held_with_edits:
    case Hazard::mounted_held:
    case Hazard::read_only_source:
        EXPECT_EQ(questions.size(), 1) << dialogs.messages().join('|').toStdString();
        if (!questions.isEmpty()) {
            EXPECT_TRUE(questions[0].contains(QDir::toNativeSeparators(asked_about)));
        }
        EXPECT_EQ(read(kept), held_text);
        EXPECT_TRUE(second->modified());
        if (!witness.isEmpty()) {
            EXPECT_FALSE(QFile::exists(witness));
        }
        break;
    case Hazard::save_as_onto_held_link:
    case Hazard::save_as_onto_other_output: {
        EXPECT_EQ(questions.size(), 1) << dialogs.messages().join('|').toStdString();
        const QString saved_as =
            at(h.hazard == Hazard::save_as_onto_held_link ? QStringLiteral("mine.bas")
                                                          : QStringLiteral("other.bas"));
        EXPECT_EQ(second->file_path(), saved_as);
        // The edits are in the file the link names, and nothing wrote over them.
        EXPECT_EQ(read(kept), second->source_pane()->editor_bytes());
        EXPECT_FALSE(second->modified());
        if (h.hazard == Hazard::save_as_onto_other_output) {
            EXPECT_EQ(read(target), held_text);
        }
        if (!witness.isEmpty() && witness != kept) {
            EXPECT_FALSE(QFile::exists(witness));
        }
        // The user learns that the command did not run.
        EXPECT_EQ(dialogs.messages()
                      .filter(QStringLiteral(" did not run: the edits were saved as "))
                      .size(),
                  1)
            << dialogs.messages().join('|').toStdString();
        break;
    }
    case Hazard::hard_link_held:
        EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
        EXPECT_EQ(read(kept), held_text);
        EXPECT_TRUE(second->modified());
        EXPECT_TRUE(second->source_pane()->editor_bytes().startsWith("typed "));
        break;
    case Hazard::source_linked_to_output: {
        EXPECT_EQ(read(kept), kept_bytes);
        const QStringList refused = dialogs.messages().filter(QStringLiteral(" was not run: "));
        ASSERT_EQ(refused.size(), 1) << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(
            refused[0].contains(QDir::toNativeSeparators(at(QString::fromLatin1(c.source)))));
        EXPECT_TRUE(refused[0].contains(QDir::toNativeSeparators(target)));
        if (!witness.isEmpty()) {
            EXPECT_FALSE(QFile::exists(witness));
        }
        break;
    }
    case Hazard::saved_in_other_letters_onto_output_link:
    case Hazard::saved_with_extension_onto_output_link: {
        // The text went where the user's link leads, and no output was written over it;
        // the read-only file keeps its bytes and the window its text, saved.
        editor::SourceFileWindow* w = commanding(c);
        EXPECT_EQ(read(kept), text);
        EXPECT_EQ(read(at(opened)), text);
        EXPECT_EQ(w->file_path(), at(source));
        EXPECT_EQ(w->source_pane()->editor_bytes(), text);
        EXPECT_FALSE(w->modified());
        const QStringList refused = dialogs.messages().filter(QStringLiteral(" was not run: "));
        ASSERT_EQ(refused.size(), 1) << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(refused[0].contains(QDir::toNativeSeparators(at(source))));
        EXPECT_TRUE(refused[0].contains(QDir::toNativeSeparators(target)));
        if (!witness.isEmpty()) {
            EXPECT_FALSE(QFile::exists(witness));
        }
        QFile::setPermissions(at(opened), QFile::ReadOwner | QFile::WriteOwner);
        break;
    }
    case Hazard::held_without_edits:
        // Written over, and the window shows what is on disk, or closing would drop it.
        EXPECT_NE(read(kept), kept_bytes);
        EXPECT_EQ(second->source_pane()->editor_bytes(), read(kept));
        EXPECT_FALSE(second->modified());
        break;
    case Hazard::refused_image:
        EXPECT_EQ(read(kept), kept_bytes);
        // The box names the file and the reason.
        EXPECT_EQ(dialogs.messages()
                      .filter(QStringLiteral("prog.obj could not be written.\r\n"))
                      .filter(QStringLiteral("is not a regular file"))
                      .size(),
                  1)
            << dialogs.messages().join('|').toStdString();
        // Nothing was loaded: the older image is not this run's.
        EXPECT_EQ(m.memory[0], 0x11);
        break;
    }
    if (*c.source)
        QFile::setPermissions(at(QString::fromLatin1(c.source)),
                              QFile::ReadOwner | QFile::WriteOwner);
}

// A link at an output's name led the write to the source, to a file a window held or
// to any file elsewhere (Compile & Assemble wrote the listing into c.bas through
// c.lst -> c.bas; Assemble wrote prog.obj's bytes into prog.asm); Assemble, Assemble &
// Load, TASM and both Save Listings wrote over a window's unsaved edits without a
// question; a Save As answered at the compile's question onto a link to the held file,
// or onto another output, had the compile write over the edits it had just saved, and
// nothing said the command had not run; a read-only source saved under another name
// had its outputs written before any question; a window holding another hard link to
// an output was asked as if its file would change; a source that is a link to its own
// output name (the only text at prog.lst) was replaced by the listing; a window holding
// a written file without edits went on showing the old text as saved; Assemble & Load
// loaded the image it had not written. Every row keeps the file's bytes, or asks before
// the first write and, after Cancel or a Save As onto the command's outputs, writes
// nothing, or shows what it wrote. A read-only prog.ASM (or prog) saved at the refused
// save's offer as prog.asm, the user's link to prog.lst, had the same outputs, so the
// new name was never checked: the listing replaced the text just saved. Save Memory As
// and Save Log File As onto the user's link to a file a window held replaced it
// without asking the window or telling it.
TEST_F(EveryWritingCommand, NoCommandWritesThroughALinkOrOverUnsavedEditsUnasked)
{
    ASSERT_TRUE(assembler && basic && second && interactive && disassembler && log_viewer);
    ASSERT_FALSE(disassembler->listing_view()->toPlainText().isEmpty());
    for (const WritingCommand& c : writing_commands)
        for (const HazardCase& h : hazards)
            if (applies(c, h.hazard)) run_row(c, h);
}

// Another user's link in a shared folder was followed; a window holding an output
// through a folder mounted again under another name (by path text another file) was
// not asked, and its file was written over. Only root may make either.
TEST_F(EveryWritingCommand, NoCommandFollowsAnotherUsersLinkOrMissesAMountedFolder)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link away or mount a folder";
    ASSERT_TRUE(assembler && basic && second && interactive && disassembler && log_viewer);
    for (const WritingCommand& c : writing_commands)
        for (const HazardCase& h : root_hazards)
            if (applies(c, h.hazard)) run_row(c, h);
}

// The Breakpoints Manager makes <program>.lst when the program has none. It wrote it
// through a link at that name (to a file elsewhere, made there), over a window's unsaved
// edits of that file without a question, and a window holding it without edits went on
// showing the old text. It writes its listing as the commands write their outputs. The
// question over a held file gone from its name said it would be written over.
TEST_F(EveryWritingCommand, TheBreakpointsManagersListingIsWrittenAsEveryOutput)
{
    ASSERT_TRUE(second);
    enum class Held { link_elsewhere, with_edits, without_edits };
    struct Case {
        const char* what;
        Held held;
    };
    const Case cases[] = {
        {"a link at the name to a file elsewhere", Held::link_elsewhere},
        {"a window holding it with unsaved edits", Held::with_edits},
        {"a window holding it without edits", Held::without_edits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_row();
        const QString listing = at(QStringLiteral("prog.lst"));
        const QString elsewhere = at(QStringLiteral("elsewhere.lst"));
        // A window holds the file, which is gone from the disk since.
        if (c.held != Held::link_elsewhere) {
            open_file(*second, put(QStringLiteral("prog.lst"), "an older listing\r\n"));
            QFile::remove(listing);
            if (c.held == Held::with_edits)
                second->source_pane()->insert_text(QStringLiteral("typed "));
        } else {
            link(listing, elsewhere);
        }
        ASSERT_TRUE(window->load_program_file(put(QStringLiteral("prog.obj"), "\x3E\x01\x76")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->program_loading(); }));
        // The box saying the listing is made, then the question: Cancel.
        dialogs.script_messages({Answer::ok, Answer::cancel});
        dialogs.clear_shown();
        window->action(QString::fromLatin1(shell::cmd::menubreak))->trigger();
        const QStringList questions =
            dialogs.messages().filter(QStringLiteral(" will write a new file "));
        switch (c.held) {
        case Held::link_elsewhere:
            EXPECT_FALSE(QFileInfo::exists(elsewhere));
            EXPECT_FALSE(QFileInfo(listing).isSymLink());
            EXPECT_TRUE(read(listing).contains("LD A,01H")) << read(listing).constData();
            break;
        case Held::with_edits:
            // The file is gone: nothing is written over; a new file takes its name.
            EXPECT_EQ(questions.size(), 1) << dialogs.messages().join('|').toStdString();
            EXPECT_EQ(questions
                          .filter(QStringLiteral(" will write a new file at ")
                                  + QDir::toNativeSeparators(listing) + QStringLiteral(", "))
                          .size(),
                      1)
                << questions.join('|').toStdString();
            EXPECT_FALSE(QFileInfo::exists(listing));
            EXPECT_TRUE(second->modified());
            break;
        case Held::without_edits:
            EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
            EXPECT_EQ(second->source_pane()->editor_bytes(), read(listing));
            EXPECT_FALSE(second->modified());
            break;
        }
        dialogs.clear_script();
        windows.window(Form::breakpoints)->close();
    }
}

// A folder link on the way, put in a shared folder by another user, led the outputs into
// the folder it named: the autosave copies of a private source landed in a folder of the
// other user's choosing, and a Save Listing replaced the file there. No output goes
// through such a link: the copy goes to the data folder instead, the listing is refused
// with the reason. Only root may give a link away.
TEST_F(EveryWritingCommand, NoOutputGoesThroughAnotherUsersFolderLinkOnTheWay)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    ASSERT_TRUE(assembler && disassembler);
    struct Case {
        const char* what;
        Cmd cmd;
    };
    const Case cases[] = {
        {"the autosave folder another user's link", Cmd::autosave},
        {"the disassembler's Save Listing into another user's folder link", Cmd::disassembler_save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_row();
        QDir(at(QStringLiteral("autosave"))).removeRecursively();
        QDir().mkpath(at(QStringLiteral("mine")));
        const QString mine = at(QStringLiteral("mine/"));
        const QString via =
            at(c.cmd == Cmd::autosave ? QStringLiteral("autosave") : QStringLiteral("ln"));
        link(via, mine);
        ASSERT_TRUE(give_to_another_user(via)) << via.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(row).constData(), 01777), 0);
        dialogs.clear_shown();
        if (c.cmd == Cmd::autosave) {
            open_file(*assembler, put(QStringLiteral("prog.asm"), asm_source));
            assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
        } else {
            dialogs.script_files({{via + QStringLiteral("/out.lst"), 1}});
        }
        run(*std::find_if(std::begin(writing_commands), std::end(writing_commands),
                          [&c](const WritingCommand& w) { return w.cmd == c.cmd; }));
        dialogs.clear_script();
        ::chmod(QFile::encodeName(row).constData(), 0755);
        EXPECT_TRUE(QDir(mine).entryList(QDir::Files).isEmpty())
            << QDir(mine).entryList(QDir::Files).join('|').toStdString();
        if (c.cmd == Cmd::disassembler_save) {
            EXPECT_EQ(dialogs.messages().filter(QStringLiteral("another user's link")).size(), 1)
                << dialogs.messages().join('|').toStdString();
        }
    }
}

// A failed assembly's outputs go, but one a window held was skipped by both deletions
// and kept the failed run's content (F8's listing with its errors, under a name the
// second editor showed). A run with errors writes no output a window holds, which the
// deletions keep off: the window's file keeps what it held, and the other outputs go.
TEST_F(EveryWritingCommand, AFailedRunLeavesNoOutputAndWritesNoneAWindowHolds)
{
    ASSERT_TRUE(assembler && basic && second);
    struct Case {
        const char* what;
        Cmd cmd;
        const char* source;
        QByteArray text;
    };
    const QByteArray bad_basic = "Dim i As Integer\r\nASM:\tBOGUS 5\r\nEnd\r\n";
    const Case cases[] = {
        {"Assemble", Cmd::assemble, "prog.asm", "\tLD A,1\r\n\tBOGUS 5\r\n"},
        {"Assemble With TASM", Cmd::tasm, "prog.asm", asm_source},
        {"Compile & Assemble", Cmd::compile_assemble, "prog.bas", bad_basic},
        {"Compile & Assemble & Load", Cmd::compile_load, "prog.bas", bad_basic},
    };
    // The stand-in reports errors with this option.
    dialogs.script_inputs({{QStringLiteral("-80 -b errors")}});
    assembler->action(QString::fromLatin1(asmedit::cmd::menutasmoptions))->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_row();
        const QString source = put(QString::fromLatin1(c.source), c.text);
        open_file(*(c.cmd == Cmd::assemble || c.cmd == Cmd::tasm ? assembler : basic), source);
        const QByteArray older = "an older listing\r\n";
        const QString held = put(QStringLiteral("prog.lst"), older);
        open_file(*second, held);
        dialogs.clear_shown();
        run(*std::find_if(std::begin(writing_commands), std::end(writing_commands),
                          [&c](const WritingCommand& w) { return w.cmd == c.cmd; }));
        EXPECT_FALSE(
            dialogs.messages().filter(QStringLiteral("Assembly was not successful.")).isEmpty())
            << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(read(held), older);
        EXPECT_FALSE(QFile::exists(at(QStringLiteral("prog.obj"))));
        EXPECT_FALSE(QFile::exists(at(QStringLiteral("prog.hex"))));
    }
}

}   // namespace
