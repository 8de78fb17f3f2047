#include "shell/files/output_plan.h"

#include "platform/dialog_service.h"
#include "platform/path_walk.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"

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
// decides it is the one the write then writes at.
OutputPlan chosen_name_plan(const QString& command, const QString& path)
{
    OutputPlan plan;
    plan.command = command;
    std::optional<platform::WalkEnd> at =
        platform::walk_path(byte_path(path), platform::LastPart::follow);
    // A chain the writer refuses to follow is refused by the write itself, with the
    // reason.
    const QString target = at ? qt_path(at->shown.string()) : path;
    if (at) plan.saved = std::make_shared<const platform::WalkEnd>(std::move(*at));
    plan.outputs = {target};
    plan.asked = {target};
    return plan;
}

// The place the plan's source was saved at: what the save's walk reached, or, where
// the save tells none, the command's own walk to it, made now.
std::shared_ptr<const platform::WalkEnd> saved_place(const OutputPlan& plan,
                                                     const OutputSteps& steps)
{
    if (std::shared_ptr<const platform::WalkEnd> at = steps.saved_at ? steps.saved_at() : nullptr)
        return at;
    std::optional<platform::WalkEnd> at =
        platform::walk_path(byte_path(plan.source), platform::LastPart::follow);
    return at ? std::make_shared<const platform::WalkEnd>(std::move(*at)) : nullptr;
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
    return source_apart(plan, dialogs)
           && holders.may_replace_files(plan.asked, plan.command, plan.appended);
}

}   // namespace

bool run_output_plan(FileHolders& holders, platform::DialogService& dialogs,
                     const OutputSteps& steps)
{
    OutputPlan plan = steps.plan();
    if (!asked(holders, dialogs, plan)) return false;
    if (steps.save) {
        if (!steps.save()) return false;
        if (const auto& hook = after_save_hook()) hook();
        // A refused save may have gone to another name: the same outputs or not, that
        // name may lead to one of them, and the windows holding them may differ.
        if (OutputPlan again = steps.plan(); again.source != plan.source) {
            plan = std::move(again);
            if (!asked(holders, dialogs, plan)) return false;
        }
    }
    if (!plan.source.isEmpty()) {
        plan.saved = saved_place(plan, steps);
        if (plan.assembly) plan.assembly->saved = plan.saved;
    }
    // The files the windows hold once they were asked: the deletions and the writes
    // keep off them.
    plan.kept = holders.held_files();
    if (!plan.source.isEmpty()) plan.kept.prepend(plan.source);
    if (steps.remove_stale) steps.remove_stale(plan);
    for (const QString& p : steps.run(plan)) holders.file_replaced(p);
    return true;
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
    OutputSteps steps;
    steps.plan = [&] { return chosen_name_plan(command, path); };
    steps.run = [&](const OutputPlan& plan) -> QStringList {
        if (writing) writing(true);
        outcome = plan.saved ? write_file_bytes(*plan.saved, byte_path(path), bytes)
                             : write_file_bytes(byte_path(path), bytes);
        if (writing) writing(false);
        return *outcome ? plan.outputs : QStringList();
    };
    run_output_plan(holders, dialogs, steps);
    return outcome;
}

}   // namespace shell
