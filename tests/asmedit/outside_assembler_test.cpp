#include "asmedit/outside_assembler.h"

#include "platform/child_processes.h"
#include "shell/files/file_access.h"
#include "tests/support/process_runs.h"
#include "tests/support/reaper_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using asmedit::OutsideRun;
using platform::MsgStyle;

QString reaper()
{
    return corvantis_test::reaper_program();
}

QString stub()
{
    const QString path = QStringLiteral(OUTSIDE_ASSEMBLER_STUB);
    EXPECT_TRUE(QFile::exists(path)) << "stub assembler not found at " << path.toStdString();
    return path;
}

TEST(OutsideAssembler, CleanAndFailedRunsBringTheirOutputsBack)
{
    struct Case {
        const char* options;
        bool listing;
        int errors;
    };
    const Case cases[] = {
        {"-80 -b clean", true, 0}, {"-80 -b errors", true, 2}, {"  -80   nolisting ", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const OutsideRun r = asmedit::run_outside_assembler(
            reaper(), stub(), QString::fromLatin1(c.options), "\tNOP\r\n", 50);
        ASSERT_EQ(r.state, OutsideRun::State::finished) << r.message.toStdString();
        EXPECT_EQ(r.obj, std::optional<std::string>("\x3E\x05"));
        ASSERT_EQ(r.listing.has_value(), c.listing);
        if (c.listing) {
            EXPECT_EQ(asmedit::listing_error_count(*r.listing), c.errors);
            EXPECT_THAT(*r.listing, testing::HasSubstr(r.work_source.toStdString()));
        }
        // The private folder is gone with its work files.
        EXPECT_FALSE(QFile::exists(r.work_source));
    }
}

using corvantis_test::runs;

// Whether `pid` has ended within `bound`, looked at every few milliseconds.
bool ends_within(pid_t pid, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (runs(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A program past the time-out was killed, but a process it had started lived on and
// wrote a file a second after the box; so did one it left in its group at a normal end,
// and one that made a session of its own, out of every group kill. Each is ended, and
// none is left a zombie.
TEST(OutsideAssembler, EveryProcessItStartedIsEndedAtEveryEnd)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("stub"));
    ASSERT_TRUE(QFile::copy(stub(), copy)) << copy.toStdString();
    struct Case {
        const char* mode;
        int time_out;
        OutsideRun::State state;
        const char* left = nullptr;   // the process it leaves writes <left>.pid, <left>.txt
    };
    const Case cases[] = {
        {"hang", 3, OutsideRun::State::timed_out},
        {"orphan", 3, OutsideRun::State::timed_out, "orphan"},
        {"escape", 3, OutsideRun::State::timed_out, "escape"},
        {"leave", 50, OutsideRun::State::finished, "leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QElapsedTimer t;
        t.start();
        const OutsideRun r = asmedit::run_outside_assembler(
            reaper(), copy, QString::fromLatin1(c.mode), "x", c.time_out);
        EXPECT_EQ(r.state, c.state) << r.message.toStdString();
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(r.listing.has_value(), c.state == OutsideRun::State::finished);
        if (c.left) {
            const QString left = dir.filePath(QString::fromLatin1(c.left));
            QFile f(left + QStringLiteral(".pid"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly))
                << "the stand-in's process left no " << f.fileName().toStdString();
            const pid_t pid = static_cast<pid_t>(f.readAll().trimmed().toLong());
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(ends_within(pid, std::chrono::milliseconds(1000)))
                << "the process it started runs on";
            EXPECT_FALSE(QFile::exists(left + QStringLiteral(".txt")));
        }
        EXPECT_TRUE(platform::child_processes(::getpid()).empty()) << "a child is left unreaped";
    }
    const OutsideRun none =
        asmedit::run_outside_assembler(reaper(), stub(), QStringLiteral("clean"), "x", 0);
    EXPECT_EQ(none.state, OutsideRun::State::timed_out);   // no wait at all
}

TEST(OutsideAssembler, RunsFromAPathWithBlanksAndReportsAMissingProgram)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("my tools/stub assembler"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("my tools"))));
    ASSERT_TRUE(QFile::copy(stub(), copy));
    const OutsideRun r =
        asmedit::run_outside_assembler(reaper(), copy, QStringLiteral("clean"), "x", 50);
    EXPECT_EQ(r.state, OutsideRun::State::finished) << r.message.toStdString();
    EXPECT_TRUE(r.listing.has_value());
    // What the box says after "TASM could not be started.", for each program that is not
    // one: the call that failed and why.
    const QString plain = dir.filePath(QStringLiteral("my tools/not executable"));
    ASSERT_TRUE(QFile::copy(stub(), plain));
    ASSERT_TRUE(QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner));
    const QString no_reaper = dir.filePath(QStringLiteral("no reaper"));
    struct Case {
        QString program;
        std::string message;
        QString reaper = corvantis_test::reaper_program();
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("none")), "execvp: No such file or directory"},
        {plain, "execvp: Permission denied"},
        {dir.filePath(QStringLiteral("my tools")), "execvp: Permission denied"},
        {dir.filePath(QStringLiteral("no folder/stub")), "chdir: No such file or directory"},
        {copy, "The helper that runs it, " + no_reaper.toStdString() + ", is missing.", no_reaper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        QElapsedTimer t;
        t.start();
        const OutsideRun none =
            asmedit::run_outside_assembler(c.reaper, c.program, QString(), "x", 50);
        EXPECT_EQ(none.state, OutsideRun::State::not_started);
        EXPECT_EQ(none.message.toStdString(), c.message);
        EXPECT_LT(t.elapsed(), 2000) << "the time-out was waited for";
    }
    EXPECT_TRUE(platform::child_processes(::getpid()).empty()) << "a child is left unreaped";
}

// The program itself adopts nothing: what it starts is its own, and a run ends only what
// the run started.
TEST(OutsideAssembler, LeavesTheProgramNoSubreaper)
{
    const OutsideRun r =
        asmedit::run_outside_assembler(reaper(), stub(), QStringLiteral("clean"), "x", 50);
    EXPECT_EQ(r.state, OutsideRun::State::finished) << r.message.toStdString();
    int subreaper = -1;
    ASSERT_EQ(::prctl(PR_GET_CHILD_SUBREAPER, &subreaper, 0, 0, 0), 0);
    EXPECT_EQ(subreaper, 0);
}

// The program killed during a run left the outside assembler and what it started running
// on, the run's time-out never to come: the program's end ends them.
TEST(OutsideAssembler, TheProgramsEndEndsTheRun)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("stub"));
    ASSERT_TRUE(QFile::copy(stub(), copy)) << copy.toStdString();
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        asmedit::run_outside_assembler(reaper(), copy, QStringLiteral("orphan"), "x", 600);
        ::_exit(0);
    }
    QFile f(dir.filePath(QStringLiteral("orphan.pid")));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f.exists() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool written = f.open(QIODevice::ReadOnly);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    ASSERT_TRUE(written) << "the stand-in's process left no " << f.fileName().toStdString();
    const pid_t left = static_cast<pid_t>(f.readAll().trimmed().toLong());
    ASSERT_GT(left, 0);
    EXPECT_TRUE(ends_within(left, std::chrono::milliseconds(800)))
        << "the process it started outlived the program";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("orphan.txt"))));
}

TEST(OutsideAssembler, ListingTextAndErrorCount)
{
    EXPECT_EQ(asmedit::fix_listing("a /t/00000000.asm\nb /T/00000000.ASM\r\nc\rlast",
                                   "/t/00000000.asm", "/src/prog.lst"),
              "a /src/prog.lst\r\nb /T/00000000.ASM\r\nc\r\nlast\r\n");
    EXPECT_EQ(asmedit::fix_listing("", "/t/00000000.asm", "/x.lst"), "");
    struct Case {
        const char* text;
        int n;
    };
    const Case cases[] = {{"a = 1\nNumber of errors = 0\n", 0},
                          {"x=5\nerrors =  2 \r\n", 2},
                          {"7 lines", 7},
                          {"a=b", 0}};
    for (const Case& c : cases) EXPECT_EQ(asmedit::listing_error_count(c.text), c.n) << c.text;
}

// A run's outputs without a process: what a program left, as run_outside_assembler
// reads it back.
OutsideRun finished(std::optional<std::string> obj, std::optional<std::string> listing)
{
    OutsideRun r;
    r.state = OutsideRun::State::finished;
    r.work_source = QStringLiteral("/tmp/w/00000000.asm");
    r.obj = std::move(obj);
    r.listing = std::move(listing);
    return r;
}

// The basis of a run in `folder`, reached as the command's save would have reached it.
shell::AssemblyBasis reached_basis(const QString& folder)
{
    shell::AssemblyBasis basis = asmedit::outside_basis(folder, QStringLiteral("prog"));
    basis.reached = platform::reach(shell::byte_path(folder), platform::LastPart::folder);
    return basis;
}

bool regular_file(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A FIFO at an output's name was told ("... is not a regular file; it was not
// written."), but the run counted as clean and left the other output; a listing a window
// held was kept, unsaid, beside no image. Only a run whose two outputs are both written
// leaves them, and the box says what a window's file kept. "%F" stands for the folder.
TEST(OutsideOutputs, AreKeptOnlyWhenBothAreWrittenAndTheListingHasNoErrors)
{
    const std::string clean = "1 0000 /tmp/w/00000000.asm\nNumber of errors = 0\n";
    const std::string two = "1 0000 x\nNumber of errors = 2\n";
    const std::string not_kept =
        "Assembly was not successful.\r\nTASM's outputs could not both "
        "be kept as prog.lst and prog.obj.";
    const std::string fifo =
        " could not be written.\r\n%Fprog.%X is not a regular file; it was "
        "not written.";
    const std::string kept_listing =
        "\r\nThe file %Fprog.lst, open in a window, was kept as it was.";
    struct Case {
        const char* what;
        OutsideRun run;
        bool kept;   // prog.obj and prog.lst remain
        std::optional<std::string> shown;
        std::vector<std::string> messages;
        const char* fifo_at = nullptr;   // an output's name a FIFO takes first
        bool held = false;               // a window holds prog.lst, an older listing
        bool removal = false;            // the stale outputs' removal comes first, its
                                         // messages first in `messages`
    };
    const Case cases[] = {
        {"clean",
         finished("\x3E\x05", clean),
         true,
         "1 0000 %Fprog.lst\r\nNumber of errors = 0\r\n",
         {}},
        {"errors",
         finished("\x3E\x05", two),
         false,
         "1 0000 x\r\nNumber of errors = 2\r\n",
         {"Assembly was not successful.\r\nYour assembler source contains 2 errors."}},
        {"no listing",
         finished("\x3E\x05", std::nullopt),
         false,
         std::nullopt,
         {"Assembly was not successful.\r\nTASM.EXE failed to generate the expected files "
          "prog.lst and prog.obj!"}},
        {"a FIFO at the image's name",
         finished("\x3E\x05", clean),
         false,
         std::nullopt,
         {"The file %Fprog.obj" + fifo, not_kept},
         "obj"},
        {"a FIFO at the listing's name",
         finished("\x3E\x05", clean),
         false,
         std::nullopt,
         {"The file %Fprog.lst" + fifo, not_kept},
         "lst"},
        {"errors, the listing held",
         finished("\x3E\x05", two),
         false,
         "1 0000 x\r\nNumber of errors = 2\r\n",
         {"Assembly was not successful.\r\nYour assembler source contains 2 errors.\r\nThe file "
          "%Fprog.lst, open in a window, was kept as it was."},
         nullptr,
         true},
        // The held listing was written over although the image was not: it is written
        // last, and only after the other output.
        {"a FIFO at the image's name, the listing held",
         finished("\x3E\x05", clean),
         false,
         std::nullopt,
         {"The file %Fprog.obj" + fifo, not_kept + kept_listing},
         "obj",
         true},
        // The FIFO was told by its removal, again by the write, and the box did not say
        // the held listing was kept: one sentence about the FIFO.
        {"a FIFO at the image's name as the run starts, the listing held",
         finished("\x3E\x05", clean),
         false,
         std::nullopt,
         {"The file %Fprog.obj was not removed: it is not a regular file.",
          not_kept + kept_listing},
         "obj",
         true,
         true},
        {"a FIFO at the listing's name as the run starts",
         finished("\x3E\x05", clean),
         false,
         std::nullopt,
         {"The file %Fprog.lst was not removed: it is not a regular file.", not_kept},
         "lst",
         false,
         true},
    };
    QTemporaryDir dir;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.path() + QStringLiteral("/%1/").arg(++row);
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto in_folder = [&](std::string text) {
            for (std::size_t at; (at = text.find("%F")) != std::string::npos;)
                text.replace(at, 2, folder.toStdString());
            if (c.fifo_at)
                for (std::size_t at; (at = text.find("%X")) != std::string::npos;)
                    text.replace(at, 2, c.fifo_at);
            return text;
        };
        const QString lst = folder + QStringLiteral("prog.lst");
        QStringList kept;
        if (c.fifo_at) {
            const QString at = folder + QStringLiteral("prog.") + QString::fromLatin1(c.fifo_at);
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0) << at.toStdString();
        }
        if (c.held) {
            QFile f(lst);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an older listing\r\n");
            kept << lst;
        }
        const shell::AssemblyBasis basis = reached_basis(folder);
        std::vector<std::string> messages;
        QStringList left;
        if (c.removal) messages = asmedit::remove_stale_outside_outputs(basis, kept, left);
        const asmedit::OutsideOutcome out = asmedit::keep_outside_outputs(c.run, basis, kept, left);
        for (const asmedit::OutsideMessage& m : out.messages)
            messages.push_back(m.text.toStdString());
        EXPECT_EQ(regular_file(folder + QStringLiteral("prog.obj")), c.kept);
        EXPECT_EQ(regular_file(lst), c.kept || c.held);
        if (c.held) {
            QFile f(lst);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "an older listing\r\n");
        }
        EXPECT_EQ(out.listing, c.shown ? std::optional(in_folder(*c.shown)) : std::nullopt);
        EXPECT_EQ(out.written.size(), c.kept ? 2u : 0u);
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(messages[i], in_folder(c.messages[i]));
        for (const asmedit::OutsideMessage& m : out.messages)
            EXPECT_EQ(m.style, m.text.startsWith(QStringLiteral("Assembly")) ? MsgStyle::information
                                                                             : MsgStyle::error);
    }
}

// A listing a window holds outlives a run that did not end or start: the box says so.
TEST(OutsideOutputs, ARunThatDidNotEndOrStartOnlyReports)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char* name : {"prog.obj", "prog.lst"}) {
        QFile old(folder + QString::fromLatin1(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    OutsideRun missing;
    missing.message = QStringLiteral("No such program.");
    OutsideRun hung;
    hung.state = OutsideRun::State::timed_out;
    const std::string kept =
        "\r\nThe file " + folder.toStdString() + "prog.lst, open in a window, was kept as it was.";
    struct Case {
        const OutsideRun& run;
        std::string text;
        MsgStyle style;
        bool held;   // a window holds prog.lst
    };
    const Case cases[] = {
        {missing, "TASM could not be started.\r\nNo such program.", MsgStyle::error, false},
        {hung, "Error: Time-out while waiting TASM to complete the process.", MsgStyle::information,
         false},
        {missing, "TASM could not be started.\r\nNo such program." + kept, MsgStyle::error, true},
        {hung, "Error: Time-out while waiting TASM to complete the process." + kept,
         MsgStyle::information, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList held;
        if (c.held) held << folder + QStringLiteral("prog.lst");
        const asmedit::OutsideOutcome out =
            asmedit::keep_outside_outputs(c.run, reached_basis(folder), held);
        ASSERT_EQ(out.messages.size(), 1u);
        EXPECT_EQ(out.messages[0].text.toStdString(), c.text);
        EXPECT_EQ(out.messages[0].style, c.style);
        EXPECT_FALSE(out.listing.has_value());
        // Nothing of the folder is touched.
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("prog.obj")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("prog.lst")));
    }
}

// The box named the folder only: each output that could not be written is named, with
// the reason. The folder the command reached is removed while the program runs.
TEST(OutsideOutputs, AFolderThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/gone/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const shell::AssemblyBasis basis = reached_basis(folder);
    ASSERT_TRUE(basis.reached);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const asmedit::OutsideOutcome out =
        asmedit::keep_outside_outputs(finished("\x3E\x05", "errors = 0\n"), basis);
    ASSERT_EQ(out.messages.size(), 3u);
    const char* names[] = {"prog.obj", "prog.lst"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(out.messages[i].text.startsWith(QStringLiteral("The file ") + folder
                                                    + QString::fromLatin1(names[i])
                                                    + QStringLiteral(" could not be written.\r\n")))
            << out.messages[i].text.toStdString();
        EXPECT_TRUE(out.messages[i].text.contains(QStringLiteral("No such file or directory")));
        EXPECT_EQ(out.messages[i].style, MsgStyle::error);
    }
    EXPECT_TRUE(out.written.empty());
    EXPECT_FALSE(out.listing.has_value());
}

}   // namespace
