#include "shell/files/output_plan.h"

#include "shell/files/file_access.h"
#include "tests/support/qt_print.h"
#include "tests/support/scripted_dialog_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The windows as a list of what was asked and told, in order.
struct RecordingHolders final : shell::FileHolders {
    QStringList held{QStringLiteral("/w/held.asm")};
    bool keep_edits = false;   // the answer to every question
    QStringList* steps = nullptr;
    QStringList held_files() const override { return held; }
    bool may_replace_files(shell::AnswerToken, const shell::PlannedWrites& writes,
                           const QString&) override
    {
        *steps << QStringLiteral("ask ") + shell::paths_of(writes).join(',');
        return !keep_edits;
    }
    void file_replaced(const shell::Written& written, const platform::ReachedFolder&,
                       shell::AnswerToken) override
    {
        *steps << QStringLiteral("tell ") + written.path;
    }
};

// The one sequence every writing command keeps to: ask, save, ask again only when the
// save gave the source another name, delete, write, tell what was written; a question
// answered to keep the edits, or a failed save, ends it before anything is deleted or
// written, and so does a source that leads to one of its outputs. A source saved under
// its extension in other letters, or with the extension added, has the same outputs: the plan
// was kept, the new name never checked, and the text saved through the user's own link
// to the listing was written over by it. Any new name is checked and asked again.
TEST(OutputPlan, AskSaveAskAgainDeleteWriteTell)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile::link(folder + QStringLiteral("linked.lst"), folder + QStringLiteral("linked.asm"));
    struct Case {
        const char* what;
        const char* source;     // in the folder
        const char* saved_as;   // the source's name after the save; "" for the same
        bool keep_edits;
        bool save_fails;
        QStringList steps;        // "%1" stands for the folder
        bool refused = false;     // a box names the source and linked.lst
        bool no_folder = false;   // the save gives no folder: a box names the source
    };
    const Case cases[] = {
        {"the whole sequence",
         "p.asm",
         "",
         false,
         false,
         {"ask %1p.lst", "save", "delete", "write", "tell %1p.lst"}},
        {"saved under another name: asked again",
         "p.asm",
         "q.asm",
         false,
         false,
         {"ask %1p.lst", "save", "ask %1q.lst", "delete", "write", "tell %1q.lst"}},
        {"the edits kept", "p.asm", "", true, false, {"ask %1p.lst"}},
        {"the save failed", "p.asm", "", false, true, {"ask %1p.lst", "save"}},
        {"a source that leads to its output", "linked.asm", "", false, false, {}, true},
        {"saved under a name in other letters: asked again",
         "p.ASM",
         "p.asm",
         false,
         false,
         {"ask %1p.lst", "save", "ask %1p.lst", "delete", "write", "tell %1p.lst"}},
        {"saved with its extension in other letters onto a link to its output",
         "linked.ASM",
         "linked.asm",
         false,
         false,
         {"ask %1linked.lst", "save"},
         true},
        {"saved with an extension added onto a link to its output",
         "linked",
         "linked.asm",
         false,
         false,
         {"ask %1linked.lst", "save"},
         true},
        {"a save that tells no folder",
         "p.asm",
         "",
         false,
         false,
         {"ask %1p.lst", "save"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList steps;
        RecordingHolders holders;
        holders.steps = &steps;
        holders.keep_edits = c.keep_edits;
        platform::ScriptedDialogService dialogs;
        QString source = folder + QString::fromLatin1(c.source);
        QStringList kept;
        shell::OutputSteps s;
        s.plan = [&] {
            shell::OutputPlan plan;
            plan.command = QStringLiteral("The assembly");
            plan.source = source;
            // The name less a final ".asm" in any letters, as the assembler names its
            // outputs.
            QString output = source;
            if (output.endsWith(QStringLiteral(".asm"), Qt::CaseInsensitive)) output.chop(4);
            output += QStringLiteral(".lst");
            plan.outputs = plan.asked = {output};
            return plan;
        };
        s.save = [&](platform::ReachedFolder& at) {
            steps << QStringLiteral("save");
            if (*c.saved_as) source = folder + QString::fromLatin1(c.saved_as);
            if (!c.no_folder)
                at = platform::reach(shell::byte_path(source), platform::LastPart::follow);
            return !c.save_fails;
        };
        s.remove_stale = [&](const shell::OutputPlan& plan) {
            steps << QStringLiteral("delete");
            kept = plan.kept;
        };
        s.run = [&](shell::OutputPlan& plan) {
            steps << QStringLiteral("write");
            shell::WrittenFiles written;
            for (const QString& o : plan.outputs) written.push_back({o, {}});
            return written;
        };
        const bool wrote = shell::run_output_plan(holders, dialogs, s);
        QStringList expected;
        for (const QString& e : c.steps)
            expected << QString(e).replace(QStringLiteral("%1"), folder);
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(wrote, steps.contains(QStringLiteral("write")));
        if (wrote) {
            EXPECT_EQ(kept, QStringList({source}) + holders.held);
        }
        // The refused source is named with the output it leads to.
        EXPECT_EQ(dialogs.messages().size(), c.refused || c.no_folder ? 1 : 0);
        if (c.refused && !dialogs.messages().isEmpty()) {
            EXPECT_TRUE(dialogs.messages()[0].contains(folder + QStringLiteral("linked.lst")));
        }
        // Nothing walks the source's name again in place of the folder the save reached.
        if (c.no_folder && !dialogs.messages().isEmpty()) {
            EXPECT_EQ(dialogs.messages()[0],
                      QStringLiteral("The assembly was not run: the folder where ")
                          + QDir::toNativeSeparators(source)
                          + QStringLiteral(" was saved could not be held."));
        }
    }
}

}   // namespace

namespace {

// The windows as the answers' tokens see them: each command's token named by the order
// it first came in (A, B, ...).
struct TokenHolders final : shell::FileHolders {
    QStringList steps;
    std::vector<shell::AnswerToken> seen;
    QString name(shell::AnswerToken t)
    {
        auto it = std::find(seen.begin(), seen.end(), t);
        if (it == seen.end()) it = seen.insert(seen.end(), t);
        return QString(QChar('A' + int(it - seen.begin())));
    }
    QStringList held_files() const override { return {}; }
    bool may_replace_files(shell::AnswerToken t, const shell::PlannedWrites&,
                           const QString&) override
    {
        steps << QStringLiteral("ask ") + name(t);
        return true;
    }
    void file_replaced(const shell::Written&, const platform::ReachedFolder&,
                       shell::AnswerToken t) override
    {
        steps << QStringLiteral("tell ") + name(t);
    }
    void command_ended(shell::AnswerToken t) override { steps << QStringLiteral("end ") + name(t); }
};

// A command that ended inside another (an autosave tick in a box of the compile's) ended
// every window's answer to the outer command, and Start's command ended at once, long
// before Stop handed its logs over. Each command's answers, hand-overs and end carry its
// own token: one ending inside another ends only its own, and a command that goes on
// after its run step (`ends_later`) is ended by its owner.
TEST(OutputPlan, ACommandEndsOnlyItsOwnAnswers)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out.txt");
    TokenHolders holders;
    platform::ScriptedDialogService dialogs;
    const auto command = [&](bool ends_later, const std::function<void()>& inside) {
        shell::OutputSteps steps;
        steps.plan = [&] {
            shell::OutputPlan plan;
            plan.command = QStringLiteral("A command");
            plan.outputs = plan.asked = {out};
            plan.ends_later = ends_later;
            return plan;
        };
        shell::AnswerToken token = 0;
        steps.run = [&](shell::OutputPlan& plan) -> shell::WrittenFiles {
            token = plan.answers;
            if (inside) inside();
            plan.reached = platform::reach(shell::byte_path(out), platform::LastPart::keep);
            return {{out, {}}};
        };
        shell::run_output_plan(holders, dialogs, steps);
        return token;
    };
    command(false, [&] { command(false, {}); });
    EXPECT_EQ(holders.steps, (QStringList{"ask A", "ask B", "tell B", "end B", "tell A", "end A"}));

    holders.steps.clear();
    const shell::AnswerToken later = command(true, [&] { command(false, {}); });
    EXPECT_EQ(holders.steps, (QStringList{"ask C", "ask D", "tell D", "end D", "tell C"}));
    EXPECT_EQ(holders.name(later), QStringLiteral("C"));
}

}   // namespace
