#include "shell/files/file_questions.h"

#include "shell/options.h"
#include "tests/support/test_context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

}   // namespace
