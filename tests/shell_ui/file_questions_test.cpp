#include "shell/files/file_questions.h"

#include "shell/options.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::Answer;

struct FileQuestions : testing::Test, TestContext<> {};

// The folder a dialog chose comes back at the next start as it was, a name with
// letters beyond ASCII included.
TEST_F(FileQuestions, LastPathSurvivesARestart)
{
    for (const QString& folder :
         {QStringLiteral("plain"), QStringLiteral("Pr\u00fcfung \u00e9t\u00e9"),
          QStringLiteral("\u0417\u0432\u0435\u0437\u0434\u0430")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString full = dir.path() + QLatin1Char('/') + folder + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(full)) << "cannot make " << full.toStdString();
        shell::remember_last_path(ctx, full + QStringLiteral("prog.hex"));
        EXPECT_EQ(options.last_path, full);

        const platform::SettingsStore again(store.file_path());
        shell::Options restarted;
        core::Machine machine;
        shell::OptionChecks checks{};
        shell::load_main_settings(again, QStringLiteral("/data/"), restarted, machine, checks);
        EXPECT_EQ(restarted.last_path, full);
    }
}

// The old file stays unless the answer is Yes; no question for a new name.
TEST_F(FileQuestions, OnlyYesOverwrites)
{
    const QString existing = path(QStringLiteral("old.lst"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << "cannot write " << existing.toStdString();
    f.close();
    struct Case {
        Answer answer;
        bool overwrite;
    };
    const Case cases[] = {{Answer::yes, true},
                          {Answer::no, false},
                          {Answer::cancel, false},
                          {Answer::refused, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        dialogs.script_messages({c.answer});
        const qsizetype asked = dialogs.messages().size();
        EXPECT_EQ(shell::may_overwrite(ctx, existing), c.overwrite);
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        EXPECT_EQ(dialogs.messages().back(),
                  QStringLiteral("Do you want to overwrite existing file ") + existing
                      + QLatin1Char('?'));
    }
    const qsizetype asked = dialogs.messages().size();
    EXPECT_TRUE(shell::may_overwrite(ctx, path(QStringLiteral("new.lst"))));
    EXPECT_EQ(dialogs.messages().size(), asked);
}

// Print to link.pdf, the user's own link to out/keep.txt, asked "Do you want to overwrite
// existing file .../link.pdf?", and Yes wrote into keep.txt, never named. The question
// names the file a link at the name leads to; a link on the folder's way leaves the
// file's own name, which the user chose, as it was.
TEST_F(FileQuestions, TheQuestionNamesTheFileALinkLeadsTo)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QString keep = path(QStringLiteral("out/keep.txt"));
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << "cannot write " << keep.toStdString();
    f.close();
    const auto link = [this](const char* name, const char* to) {
        return ::symlink(to, QFile::encodeName(path(QString::fromLatin1(name))).constData()) == 0;
    };
    ASSERT_TRUE(link("link.pdf", "out/keep.txt"));
    ASSERT_TRUE(link("chain.pdf", "link.pdf"));
    ASSERT_TRUE(link("far.pdf", QFile::encodeName(keep).constData()));
    ASSERT_TRUE(link("folder", "out"));
    struct Case {
        const char* what;
        const char* name;   // the name chosen
        bool through;       // the question names keep.txt beside it
    };
    const Case cases[] = {
        {"the file itself", "out/keep.txt", false},
        {"a link beside it, its target relative", "link.pdf", true},
        {"a link to that link", "chain.pdf", true},
        {"a link with a full path", "far.pdf", true},
        {"the file through a linked folder", "folder/keep.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = path(QString::fromLatin1(c.name));
        QString named = QDir::toNativeSeparators(chosen);
        if (c.through)
            named += QStringLiteral(" (a link to ") + QDir::toNativeSeparators(keep) + ')';
        dialogs.script_messages({Answer::no});
        dialogs.clear_shown();
        EXPECT_FALSE(shell::may_overwrite(ctx, chosen));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Do you want to overwrite existing file ") + named
                              + QLatin1Char('?')});
    }
}

// The refusal of a name that names no file read "Can not write the file .../home/.": it
// names none.
TEST_F(FileQuestions, ANameThatNamesNoFileIsRefusedNamingNone)
{
    for (const QString& chosen : {QString(), dir.path() + QLatin1Char('/')}) {
        SCOPED_TRACE(chosen.toStdString());
        dialogs.clear_shown();
        EXPECT_FALSE(shell::may_overwrite(ctx, chosen));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("No file name was given.")});
    }
}

}   // namespace
