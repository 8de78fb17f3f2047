#include "shell/files/output_plan.h"

#include "platform/dialog_service.h"
#include "platform/path_walk.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"
#include "shell/files/file_questions.h"

#include <QDir>

namespace shell {
namespace {

std::function<void()>& after_save_hook()
{
    static std::function<void()> hook;
    return hook;
}

// The output of the plan that its source reaches (is, or leads to through a link);
// empty for none.
QString output_reached_by_source(const OutputPlan& plan)
{
    if (plan.source.isEmpty()) return {};
    for (const QString& o : plan.outputs)
        if (platform::output_replaces(byte_path(o), byte_path(plan.source))) return o;
    return {};
}

// A save to `path`, the name the user chose: the file it replaces, reached through the
// user's own links as the safe writer follows them, is its output. The walk that
// decides it is the one the write then writes at; where it reaches nothing, `why` says
// why and nothing is written.
OutputPlan chosen_name_plan(const QString& command, const QString& path, std::string& why)
{
    OutputPlan plan;
    plan.command = command;
    plan.reached = platform::reach(byte_path(path), platform::LastPart::follow, &why);
    // A chain the writer refuses to follow is refused by the write itself, with the
    // reason.
    const QString target = plan.reached ? qt_path(plan.reached.end().shown.string()) : path;
    plan.outputs = {target};
    plan.asked = {target};
    plan.writer = Writer::save;
    return plan;
}

// False, after the box, when the plan's source reaches one of its outputs.
bool source_apart(const OutputPlan& plan, platform::DialogService& dialogs)
{
    const QString reached = output_reached_by_source(plan);
    if (reached.isEmpty()) return true;
    dialogs.message_box(plan.command + QStringLiteral(" was not run: the source ")
                            + QDir::toNativeSeparators(plan.source) + QStringLiteral(" leads to ")
                            + QDir::toNativeSeparators(reached)
                            + QStringLiteral(", a file it writes, which would replace it."),
                        platform::MsgStyle::error);
    return false;
}

bool asked(FileHolders& holders, platform::DialogService& dialogs, const OutputPlan& plan)
{
    if (!source_apart(plan, dialogs)) return false;
    // Looked at first, as its writer will walk it: where the command will not write, no
    // window is asked, nothing of theirs is lost, and the write says why.
    PlannedWrites writes;
    for (const QString& o : plan.asked) {
        const WriteDoes does =
            write_does(o, plan.appended.contains(o) ? Writer::append : plan.writer);
        if (does != WriteDoes::refused) writes.push_back({o, does});
    }
    return holders.may_replace_files(plan.answers, writes, plan.command);
}

}   // namespace

namespace {

// Each command its own: a command run from another's box gets another.
AnswerToken new_answer_token()
{
    static AnswerToken last = 0;
    return ++last;
}

// The windows are told when the command has ended, whichever way: what they agreed to
// for it holds no longer. A command that goes on after its run step ends by itself.
struct CommandEnd {
    FileHolders& holders;
    AnswerToken token;
    bool goes_on = false;
    ~CommandEnd()
    {
        if (!goes_on) holders.command_ended(token);
    }
};

}   // namespace

bool run_output_plan(FileHolders& holders, platform::DialogService& dialogs,
                     const OutputSteps& steps)
{
    CommandEnd end{holders, new_answer_token()};
    OutputPlan plan = steps.plan();
    plan.answers = end.token;
    if (!asked(holders, dialogs, plan)) return false;
    platform::ReachedFolder saved;
    if (steps.save) {
        if (!steps.save(saved)) return false;
        if (const auto& hook = after_save_hook()) hook();
        // A refused save may have gone to another name: the same outputs or not, that
        // name may lead to one of them, and the windows holding them may differ.
        if (OutputPlan again = steps.plan(); again.source != plan.source) {
            plan = std::move(again);
            plan.answers = end.token;
            if (!asked(holders, dialogs, plan)) return false;
        }
    }
    if (!plan.source.isEmpty()) {
        // The folder is what the save reached, whatever boxes came since: its name is
        // never walked again, and without it nothing is done.
        if (!saved) {
            dialogs.message_box(plan.command + QStringLiteral(" was not run: the folder where ")
                                    + QDir::toNativeSeparators(plan.source)
                                    + QStringLiteral(" was saved could not be held."),
                                platform::MsgStyle::error);
            return false;
        }
        plan.reached = std::move(saved);
        if (plan.assembly) plan.assembly->reached = plan.reached;
    }
    // The files the windows hold once they were asked: the deletions and the writes
    // keep off them.
    plan.kept = holders.held_files();
    if (!plan.source.isEmpty()) plan.kept.prepend(plan.source);
    if (steps.remove_stale) steps.remove_stale(plan);
    const WrittenFiles written = steps.run(plan);
    end.goes_on = plan.ends_later;
    for (const Written& w : written) hand_over(holders, w, plan.reached, plan.answers);
    return true;
}

QStringList paths_of(const PlannedWrites& writes)
{
    QStringList paths;
    for (const PlannedWrite& w : writes) paths << w.path;
    return paths;
}

void hand_over(FileHolders& holders, const Written& written, const platform::ReachedFolder& at,
               AnswerToken token)
{
    if (at) holders.file_replaced(written, at, token);
}

void set_after_save_hook(std::function<void()> hook)
{
    after_save_hook() = std::move(hook);
}

std::optional<Result<bool>> save_to_chosen_name(FileHolders& holders,
                                                platform::DialogService& dialogs,
                                                const QString& command, const QString& path,
                                                std::string_view bytes,
                                                const std::function<void(bool)>& writing)
{
    std::optional<Result<bool>> outcome;
    std::string unreached;
    OutputSteps steps;
    steps.plan = [&] { return chosen_name_plan(command, path, unreached); };
    steps.run = [&](OutputPlan& plan) -> WrittenFiles {
        // One walk: a name the plan's walk did not reach is not walked again to be written.
        if (!plan.reached) {
            outcome = write_refused(byte_path(path), unreached);
            return {};
        }
        if (writing) writing(true);
        platform::WrittenFile file;
        outcome = write_file_bytes(plan.reached.end(), byte_path(path), bytes, &file);
        if (writing) writing(false);
        // The window holding it takes the file the walk reached, under the name chosen.
        if (!*outcome) return {};
        return {{path, file.file}};
    };
    run_output_plan(holders, dialogs, steps);
    return outcome;
}

}   // namespace shell
