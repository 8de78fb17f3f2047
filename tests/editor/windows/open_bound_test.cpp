#include "tests/editor/windows/every_editor.h"

#include "asm/assembler.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "debug/breakpoints_window.h"
#include "debug/log_viewer_window.h"
#include "editor/source_pane_commands.h"
#include "platform/file_read.h"
#include "platform/module_loader.h"
#include "platform/plain_text.h"
#include "shell/files/file_access.h"
#include "shell/files/program_images.h"
#include "tests/support/qt_print.h"
#include "tests/support/unread_files.h"
#include "tests/support/assemble_in_folder.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <functional>

#include <sys/stat.h>

namespace every_editor_test {
namespace {

// Everything the program reads from a file the user names read it whole: a multi-GB
// file picked by mistake (or named by a setting, so at every start) exhausted the
// memory and took the other windows' unsaved work with it, and a FIFO stopped the
// program in the open for good. Each reader refuses a file over its bound without a
// byte of it read, with a message naming it and its size where it speaks at all, and
// never opens a FIFO; what it held before stays.
using EveryReader = EveryEditor;

struct Reader {
    std::string name;
    qint64 limit;
    QString file_name;                               // the file the reader is given
    std::function<void(const QString& path)> read;   // the command, given the file
    // The boxes and pop-ups for a file of `size` over the bound, or for a FIFO when
    // `size` is -1 (none: it says nothing).
    std::function<QStringList(const QString& path, qint64 size)> refusal;
    std::function<void()> kept;   // what it held before, or what it leaves
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString no_regular_file(const QString& path, const char* refused)
{
    return QStringLiteral("The file %1 is not a regular file, and is not %2.")
        .arg(native(path), QString::fromLatin1(refused));
}

// "The file <path> has <size> bytes, more than the <bound> may have, and is not <refused>."
QString over_bound(const QString& path, qint64 size, const char* bound, const char* refused)
{
    return QStringLiteral("The file %1 has %2 bytes, more than the %3 may have, and is not %4.")
        .arg(native(path))
        .arg(size)
        .arg(QString::fromLatin1(bound), QString::fromLatin1(refused));
}

// The box of a reader that refuses a file over `bound` or a FIFO.
std::function<QStringList(const QString&, qint64)> box_refusal(const char* bound,
                                                               const char* refused)
{
    return [bound, refused](const QString& p, qint64 size) {
        return QStringList{size < 0 ? no_regular_file(p, refused)
                                    : over_bound(p, size, bound, refused)};
    };
}

TEST_F(EveryReader, RefusesAFileOverItsBoundUnreadAndNeverOpensAFifo)
{
    ASSERT_GE(corvantis_test::bytes_read_so_far(), 0)
        << "no read count at " << corvantis_test::process_io_path;
    std::vector<Reader> readers;
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        const QString kept = write(QStringLiteral("kept") + e.extension, "\tNOP\r\n");
        open_file(*w, kept);
        readers.push_back({std::string(e.name) + " Open", platform::source_read_limit,
                           QStringLiteral("big") + e.extension,
                           [this, w](const QString& p) {
                               dialogs.script_files({{p, 1}});
                               command(*w, editor::cmd::menuopen);
                           },
                           [](const QString& p, qint64 size) {
                               if (size < 0) return QStringList{no_regular_file(p, "opened")};
                               return QStringList{
                                   QStringLiteral("The file %1 has %2 bytes, more than the 16 MB "
                                                  "a source may have, and is not opened.")
                                       .arg(native(p))
                                       .arg(size)};
                           },
                           [w, kept] {
                               EXPECT_EQ(w->file_path(), kept);
                               EXPECT_EQ(w->source_pane()->editor_bytes(), QByteArray("\tNOP\r\n"));
                               EXPECT_FALSE(w->modified());
                           }});
    }
    const auto program_refusal = [](const QString& p, qint64 size) {
        return QStringLiteral(
                   "The file %1 has %2 bytes, more than the 4 MB a program file may "
                   "have, and is not loaded.")
            .arg(native(p))
            .arg(size);
    };
    // A raw image over the memory's size is refused without its name or size.
    const QString image_refusal =
        QStringLiteral("The size of the selected file is greater than 64K.");
    for (const char* name : {"big.hex", "big.obj"}) {
        const bool hex = name == std::string("big.hex");
        readers.push_back({std::string("Load Program of ") + name,
                           hex ? shell::program_file_bound.limit : 0x10000,
                           QString::fromLatin1(name),
                           [this](const QString& p) {
                               dialogs.script_files({{p, 1}});
                               window->load_program_command();
                           },
                           [hex, program_refusal, image_refusal](const QString& p, qint64 size) {
                               if (size < 0) return QStringList{no_regular_file(p, "loaded")};
                               return QStringList{hex ? program_refusal(p, size) : image_refusal};
                           },
                           [this] { EXPECT_EQ(window->program().program_size, 0); }});
    }
    // A refused last program is forgotten as any that fails to load: the next start
    // does not meet it again.
    for (const char* name : {"last.hex", "last.obj"}) {
        const bool hex = name == std::string("last.hex");
        readers.push_back(
            {std::string("the start's reload of ") + name,
             hex ? shell::program_file_bound.limit : 0x10000, QString::fromLatin1(name),
             [this](const QString& p) {
                 store.save_setting("Auto Start Hex File", shell::byte_path(p));
                 window->autostartload();
             },
             // Anything but a regular file is forgotten without a word.
             [hex, program_refusal, image_refusal](const QString& p, qint64 size) {
                 if (size < 0) return QStringList();
                 return QStringList{
                     QStringLiteral("The last program %1 could not be loaded.\n").arg(native(p))
                     + (hex ? program_refusal(p, size) : image_refusal)};
             },
             [this] { EXPECT_EQ(store.get_setting("Auto Start Hex File", "x"), ""); }});
    }

    window->action(QString::fromLatin1(shell::cmd::menulogviewer))->trigger();
    auto* viewer = dynamic_cast<debug::LogViewerWindow*>(windows.window(Form::log_viewer));
    ASSERT_NE(viewer, nullptr);
    readers.push_back(
        {"Simulation Log Viewer's Open Log File", 64 * 1024 * 1024, QStringLiteral("fifo.log"),
         [this, viewer](const QString& p) {
             dialogs.script_files({{p, 1}});
             viewer->open_log_file();
         },
         box_refusal("64 MB a log", "opened"),
         [viewer] {
             EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Simulation Log Viewer"));
             EXPECT_TRUE(viewer->row_text(0).isEmpty());
             EXPECT_TRUE(viewer->file_menu()->isEnabled());
         }});

    editor::SourceFileWindow* basic = open_editor(Form::basic_editor);
    ASSERT_NE(basic, nullptr);
    auto* compiler = dynamic_cast<basicedit::BasicCompilerWindow*>(basic);
    ASSERT_NE(compiler, nullptr);
    const QString main_bas =
        write(QStringLiteral("main.bas"), "Include \"inc.bas\"\r\nDim a As Long\r\nEnd\r\n");
    const auto open_main = [this, basic, main_bas] {
        open_file(*basic, main_bas);
        ASSERT_EQ(basic->source_pane()->editor_bytes(),
                  QByteArray("Include \"inc.bas\"\r\nDim a As Long\r\nEnd\r\n"));
    };
    // The source explorer's scan, made as the source is opened, says nothing.
    // An include's lines may end in CR LF, which counts one byte: the readers of an
    // include read so much more to count it, and refuse a larger file unread.
    const qint64 line_ends = *platform::source_bound.line_limit;
    readers.push_back({"the source explorer's include", platform::source_file_limit + line_ends,
                       QStringLiteral("inc.bas"), [open_main](const QString&) { open_main(); },
                       [](const QString&, qint64) { return QStringList(); },
                       [compiler] {
                           EXPECT_EQ(compiler->explorer().lists().explorer_vars,
                                     std::vector<std::string>{"a   (long) (global)"});
                       }});
    readers.push_back(
        {"the compiler's include", platform::source_file_limit + line_ends,
         QStringLiteral("inc.bas"),
         [open_main, basic](const QString&) {
             open_main();
             command(*basic, basicedit::cmd::menucompile);
         },
         [](const QString& p, qint64 size) {
             if (size < 0)
                 return QStringList{QStringLiteral(
                     "Error in line 1:\r\nInclude \"inc.bas\"\r\nInclude file not found.")};
             return QStringList{QStringLiteral("Error in line 1:\r\nInclude \"inc.bas\"\r\nInclude "
                                               "file %1 has %2 bytes, more than the 16 MB a "
                                               "source may have.")
                                    .arg(p)
                                    .arg(size)};
         },
         [this] { EXPECT_FALSE(QFile::exists(folder + QStringLiteral("main.asm"))); }});

    // A module's manifest is found through a link in a modules folder.
    const QString modules = folder + QStringLiteral("modules/");
    QDir().mkpath(modules);
    readers.push_back(
        {"an external module's manifest", 64 * 1024, QStringLiteral("manifest"),
         [modules](const QString& p) {
             const QString link = modules + QStringLiteral("hostile.module");
             QFile::remove(link);
             ASSERT_TRUE(QFile::link(p, link));
             EXPECT_FALSE(platform::find_module_manifest(QStringLiteral("Hostile.X"), {modules}));
         },
         [](const QString&, qint64) { return QStringList(); }, [] {}});

    // The program's own listing, read back at every load: a huge one beside the last
    // program held up every start for good. It is refused unread with a pop-up, never a
    // box, and the program loads without what it holds; a FIFO is no listing and is
    // passed over.
    const QString loaded = QString::fromStdString(shell::size_report(1, false));
    const char* const halt_hex = ":010000007689\r\n:00000001FF\r\n";   // HALT at 0000h
    // A one-byte program with its BASIC source and its compiled source beside it.
    const auto compiled_program = [this, halt_hex](const QString& base, const QString& ext) {
        write(base + QStringLiteral(".bas"), "End\r\n");
        write(base + QStringLiteral(".asm"), "\tHALT\r\n");
        return write(base + ext,
                     ext == QStringLiteral(".hex") ? QByteArray(halt_hex) : QByteArray("\x76"));
    };
    const auto loaded_without_listing = [this](const QString& program) {
        return [this, program] {
            EXPECT_EQ(window->program().program_size, 1);
            EXPECT_EQ(window->program().program_file, shell::byte_path(program));
            EXPECT_EQ(window->basic_map().basic_map_count(), 0);
            EXPECT_EQ(store.get_setting("Auto Start Hex File", ""), shell::byte_path(program));
        };
    };
    const auto load_refusal = [loaded](const QString& p, qint64 size) {
        if (size < 0) return QStringList{loaded};
        return QStringList{loaded, over_bound(p, size, "64 MB a listing", "read")};
    };
    const QString map_hex = compiled_program(QStringLiteral("map"), QStringLiteral(".hex"));
    readers.push_back({"Load Program's statement map and watch list", 64 * 1024 * 1024,
                       QStringLiteral("map.lst"),
                       [this, map_hex](const QString&) {
                           dialogs.script_files({{map_hex, 1}});
                           window->load_program_command();
                       },
                       load_refusal, loaded_without_listing(map_hex)});
    for (const char* ext : {".hex", ".obj"}) {
        const QString base = QStringLiteral("start") + QString::fromLatin1(ext).mid(1);
        const QString program = compiled_program(base, QString::fromLatin1(ext));
        readers.push_back({std::string("the start's load of a program beside its listing, ") + ext,
                           64 * 1024 * 1024, base + QStringLiteral(".lst"),
                           [this, program](const QString&) {
                               store.save_setting("Auto Start Hex File", shell::byte_path(program));
                               window->autostartload();
                           },
                           load_refusal, loaded_without_listing(program)});
    }
    // Opened by the user: a box. The file is neither read nor written over, and the
    // manager shows the listing it makes from memory.
    const QString bp_hex = write(QStringLiteral("bp.hex"), halt_hex);
    readers.push_back(
        {"the Breakpoints Manager's listing", 64 * 1024 * 1024, QStringLiteral("bp.lst"),
         [this, bp_hex](const QString& p) {
             const QFileInfo before(p);
             dialogs.script_files({{bp_hex, 1}});
             window->load_program_command();
             window->action(QString::fromLatin1(shell::cmd::menubreak))->trigger();
             const QFileInfo after(p);
             EXPECT_EQ(after.size(), before.size());
             EXPECT_EQ(after.isFile(), before.isFile());
             EXPECT_EQ(after.lastModified(), before.lastModified());
         },
         [loaded](const QString& p, qint64 size) {
             return box_refusal("64 MB a listing", "read")(p, size) << loaded;
         },
         [this] {
             auto* manager =
                 dynamic_cast<debug::BreakpointsWindow*>(windows.window(Form::breakpoints));
             ASSERT_NE(manager, nullptr);
             EXPECT_NE(manager->listing().rows.bytes().find("HALT"), std::string::npos);
         }});

    // The assembler reads its source itself; its refusal is the file message the
    // editor shows.
    readers.push_back(
        {"the assembler's source", platform::source_read_limit, QStringLiteral("whole.asm"),
         [this](const QString& p) {
             assembler::Assembly a;
             int mode = assembler::quiet_mode;
             EXPECT_EQ(corvantis_test::assemble_in_folder(shell::byte_path(folder), "whole.asm",
                                                          mode, {}, {}, a),
                       1);
             const qint64 size = QFileInfo(p).isFile() ? QFileInfo(p).size() : -1;
             EXPECT_EQ(
                 a.file_messages,
                 std::vector<std::string>{
                     size < 0 ? "The file " + shell::byte_path(p) + " could not be read."
                              : "The file " + shell::byte_path(p) + " has " + std::to_string(size)
                                    + " bytes, more than the 16 MB a source may have, "
                                      "and is not assembled."});
         },
         [](const QString&, qint64) { return QStringList(); },
         [this] { EXPECT_FALSE(QFile::exists(folder + QStringLiteral("whole.obj"))); }});

    // The same file named many times, or a few files each under the bound: the source
    // with its includes has the bound of one source, in the compile and in the source
    // explorer's scan.
    const QByteArray total_text = "Include \"pad.bas\"\r\nInclude \"more.bas\"\r\nEnd\r\n";
    const QByteArray pad(1000, '\'');
    write(QStringLiteral("pad.bas"), pad);
    const QString total_bas = write(QStringLiteral("total.bas"), total_text);
    readers.push_back(
        {"the compile's includes together",
         platform::source_file_limit
             - static_cast<qint64>(
                 text::seen_size(std::string_view(total_text.constData(), total_text.size())))
             - pad.size() + line_ends,
         QStringLiteral("more.bas"),
         [this, basic, total_bas](const QString&) {
             open_file(*basic, total_bas);
             command(*basic, basicedit::cmd::menucompile);
         },
         [](const QString& p, qint64 size) {
             const QString lead = QStringLiteral("Error in line 2:\r\nInclude \"more.bas\"\r\n");
             if (size < 0) return QStringList{lead + QStringLiteral("Include file not found.")};
             return QStringList{
                 lead
                 + QStringLiteral("Include file %1 has %2 bytes, %3 the 16 MB a source may have.")
                       .arg(p)
                       .arg(size)
                       .arg(size > platform::source_file_limit
                                ? QStringLiteral("more than")
                                : QStringLiteral("which with the source and its other includes "
                                                 "are more than"))};
         },
         [this] { EXPECT_FALSE(QFile::exists(folder + QStringLiteral("total.asm"))); }});

    struct Kind {
        const char* what;
        qint64 over;   // bytes over the reader's bound; -1 for a FIFO
    };
    const Kind kinds[] = {
        {"a byte over the bound", 1}, {"3 GB", 3LL << 30}, {"100 GB", 100LL << 30}, {"a FIFO", -1}};
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.what);
            const QString path = folder + r.file_name;
            QFile::remove(path);
            const qint64 size = k.over == 1 ? r.limit + 1 : k.over;
            if (k.over < 0) ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else ASSERT_TRUE(corvantis_test::make_sparse_file(path, size));
            dialogs.clear_shown();
            const long long before = corvantis_test::bytes_read_so_far();
            if (k.over < 0) {
                const corvantis_test::FifoWatchdog watchdog(path);
                r.read(path);
                EXPECT_FALSE(watchdog.fired()) << "the FIFO was opened";
            } else {
                r.read(path);
            }
            EXPECT_EQ((dialogs.messages() + dialogs.popups()).join('|').toStdString(),
                      r.refusal(path, size).join('|').toStdString());
            EXPECT_LT(corvantis_test::bytes_read_so_far() - before, 64 * 1024);
            r.kept();
        }
    }
}

// An editor's Open counts the text as the user sees it: a line end one byte (the file's
// CR LF or LF alike, as the pane makes them CR LF), the marks line it takes off the text
// none. A text of exactly 16 MB opens; one of a byte more is refused naming its bytes so
// counted, and the window keeps what it held. Where the marks are not taken off, the
// marks line is text the user sees, and counts.
TEST_F(EveryEditor, OpenCountsTheTextAsTheUserSeesIt)
{
    const auto limit = static_cast<qsizetype>(platform::source_file_limit);
    const QByteArray marks_line = "'quillmarn_bookmarks_and_breakpoints_info:1,1|";
    // Comment lines of 4 KB ended by CR LF, then a last line of the rest: `seen` bytes.
    const auto text = [](qsizetype seen) {
        const QByteArray comment = "' " + QByteArray(4092, 'x') + "\r\n";
        const qsizetype lines = seen / (comment.size() - 1) - 1;
        QByteArray t = comment.repeated(lines);
        return t + QByteArray(seen - lines * (comment.size() - 1), 'y');
    };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(e.name);
        const QString kept = write(QStringLiteral("kept") + e.extension, "\tNOP\r\n");
        open_file(*w, kept);
        const QString p = folder + QStringLiteral("big") + e.extension;
        // The file's size, and beside it the bytes as a source counts them.
        const auto refused = [&](qsizetype size, qsizetype seen) {
            return QStringLiteral(
                       "The file %1 has %2 bytes, %3 as a source counts them, more than the "
                       "16 MB a source may have, and is not opened.")
                .arg(QDir::toNativeSeparators(p))
                .arg(size)
                .arg(seen);
        };
        // With its marks line, where the window takes it off, and without.
        const QByteArray over = text(limit + 1) + "\r\n" + marks_line;
        write(QStringLiteral("big") + e.extension, over);
        dialogs.clear_shown();
        dialogs.script_files({{p, 1}});
        command(*w, editor::cmd::menuopen);
        EXPECT_EQ(
            dialogs.messages(),
            QStringList{refused(over.size(), e.marks ? limit + 1 : limit + 2 + marks_line.size())});
        EXPECT_EQ(w->file_path(), kept);
        EXPECT_EQ(w->source_pane()->editor_bytes(), QByteArray("\tNOP\r\n"));
        if (e.form != Form::assembler_editor) continue;
        // Exactly 16 MB, its lines ending in LF, with its marks line: it opens.
        QByteArray at_bound = text(limit);
        at_bound.replace("\r\n", "\n");
        write(QStringLiteral("big") + e.extension, at_bound + "\r\n" + marks_line);
        dialogs.clear_shown();
        dialogs.script_files({{p, 1}});
        command(*w, editor::cmd::menuopen);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(w->file_path(), p);
        EXPECT_EQ(w->source_pane()->marker_lines(SourceEditor::bookmark), std::vector<int>{1});
    }
}

// A source of exactly 16 MB is still read.
TEST_F(EveryEditor, ASourceOfSixteenMegabytesIsRead)
{
    const QString p =
        write(QStringLiteral("full.asm"), QByteArray(platform::source_file_limit, ';'));
    const shell::Result<editor::SourceFileRead> read = editor::source_file_from(
        platform::read_regular_file(shell::byte_path(p), platform::source_read_limit), p, true);
    ASSERT_TRUE(read) << read.message;
    EXPECT_EQ(read.value->text.size(), platform::source_file_limit);
}

}   // namespace
}   // namespace every_editor_test
