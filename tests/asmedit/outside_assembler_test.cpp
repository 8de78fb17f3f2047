#include "asmedit/outside_assembler.h"

#include "shell/files/file_access.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

using asmedit::OutsideRun;
using platform::MsgStyle;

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
        const OutsideRun r =
            asmedit::run_outside_assembler(stub(), QString::fromLatin1(c.options), "\tNOP\r\n", 50);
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

TEST(OutsideAssembler, AProgramPastTheTimeOutIsEnded)
{
    QElapsedTimer t;
    t.start();
    const OutsideRun r = asmedit::run_outside_assembler(stub(), QStringLiteral("hang"), "x", 3);
    EXPECT_EQ(r.state, OutsideRun::State::timed_out);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(r.listing.has_value());
    const OutsideRun none = asmedit::run_outside_assembler(stub(), QStringLiteral("clean"), "x", 0);
    EXPECT_EQ(none.state, OutsideRun::State::timed_out);   // no wait at all
}

TEST(OutsideAssembler, RunsFromAPathWithBlanksAndReportsAMissingProgram)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("my tools/stub assembler"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("my tools"))));
    ASSERT_TRUE(QFile::copy(stub(), copy));
    const OutsideRun r = asmedit::run_outside_assembler(copy, QStringLiteral("clean"), "x", 50);
    EXPECT_EQ(r.state, OutsideRun::State::finished) << r.message.toStdString();
    EXPECT_TRUE(r.listing.has_value());
    const OutsideRun missing =
        asmedit::run_outside_assembler(dir.filePath(QStringLiteral("none")), QString(), "x", 50);
    EXPECT_EQ(missing.state, OutsideRun::State::not_started);
    EXPECT_FALSE(missing.message.isEmpty());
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

TEST(OutsideOutputs, AreKeptOnlyWhenBothExistAndTheListingHasNoErrors)
{
    const std::string clean = "1 0000 /tmp/w/00000000.asm\nNumber of errors = 0\n";
    const std::string two = "1 0000 x\nNumber of errors = 2\n";
    struct Case {
        const char* what;
        OutsideRun run;
        bool kept;   // prog.obj and prog.lst remain
        std::optional<std::string> shown;
        std::vector<std::string> messages;
    };
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const std::string lst = (folder + QStringLiteral("prog.lst")).toStdString();
    const Case cases[] = {
        {"clean",
         finished("\x3E\x05", clean),
         true,
         "1 0000 " + lst + "\r\nNumber of errors = 0\r\n",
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const asmedit::OutsideOutcome out =
            asmedit::keep_outside_outputs(c.run, reached_basis(folder));
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("prog.obj")), c.kept);
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("prog.lst")), c.kept);
        EXPECT_EQ(out.listing, c.shown);
        ASSERT_EQ(out.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(out.messages[i].text.toStdString(), c.messages[i]);
            EXPECT_EQ(out.messages[i].style, MsgStyle::information);
        }
    }
}

TEST(OutsideOutputs, ARunThatDidNotEndOrStartOnlyReports)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile old(folder + QStringLiteral("prog.obj"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    OutsideRun missing;
    missing.message = QStringLiteral("No such program.");
    OutsideRun hung;
    hung.state = OutsideRun::State::timed_out;
    struct Case {
        const OutsideRun& run;
        const char* text;
        MsgStyle style;
    };
    const Case cases[] = {
        {missing, "TASM could not be started.\r\nNo such program.", MsgStyle::error},
        {hung, "Error: Time-out while waiting TASM to complete the process.",
         MsgStyle::information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const asmedit::OutsideOutcome out =
            asmedit::keep_outside_outputs(c.run, reached_basis(folder));
        ASSERT_EQ(out.messages.size(), 1u);
        EXPECT_EQ(out.messages[0].text.toStdString(), c.text);
        EXPECT_EQ(out.messages[0].style, c.style);
        EXPECT_FALSE(out.listing.has_value());
        EXPECT_TRUE(old.exists());   // nothing of the folder is touched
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
