#include "asmedit/outside_assembler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

using asmedit::OutsideRun;

QString stub()
{
    const QString path = QStringLiteral(OUTSIDE_ASSEMBLER_STUB);
    EXPECT_TRUE(QFile::exists(path)) << "stub assembler not found at " << path.toStdString();
    return path;
}

TEST(OutsideAssembler, CleanAndFailedRunsBringTheirOutputsBack)
{
    struct Case { const char* options; bool listing; int errors; };
    const Case cases[] = {{"-80 -b clean", true, 0}, {"-80 -b errors", true, 2},
                          {"  -80   nolisting ", false, 0}};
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
    struct Case { const char* text; int n; };
    const Case cases[] = {{"a = 1\nNumber of errors = 0\n", 0}, {"x=5\nerrors =  2 \r\n", 2},
                          {"7 lines", 7}, {"a=b", 0}};
    for (const Case& c : cases) EXPECT_EQ(asmedit::listing_error_count(c.text), c.n) << c.text;
}

}  // namespace
