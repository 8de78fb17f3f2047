#pragma once

#include "shell/files/generated_source.h"
#include "shell/files/held_files.h"
#include "shell/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {
class DialogService;
}   // namespace platform

// Every command that writes a file the program names (an assembly's outputs, a
// compile's, a Save Listing, the Breakpoints Manager's listing, autosave copies)
// makes one plan once its source has its final name and runs it here:
//
//   shell::OutputSteps steps;
//   steps.plan = [&] { return plan_for(source()); };   // made again after a save
//   steps.save = [&](platform::ReachedFolder& at) { return save_source(at); };
//   steps.run = [&](shell::OutputPlan& p) { return assemble(p); };
//   shell::run_output_plan(holders, dialogs, steps);
namespace shell {

// What one command writes.
struct OutputPlan {
    QString command;       // as its questions name it: "The assembly"
    QString source;        // the user's file the outputs are made from; empty for none
    QStringList outputs;   // every file it writes, under the names it gives them
    QStringList asked;     // those a window's unsaved edits are asked about
    // An assembly's: what it was made from, its outputs named from it. The deletion,
    // the assembly and its report take it, never the settings.
    std::optional<AssemblyBasis> assembly;
    // The files no output replaces and no deletion removes: the source and the files
    // the windows hold once they were asked. Filled by run_output_plan.
    QStringList kept;
    // The folder the command reached: where the source's save went, filled by
    // run_output_plan from what the save gave back (a command without a source reaches
    // it by its own one walk, or as it writes). Every later step (reading, removing,
    // writing, loading, and the windows taking what it wrote) works within it, never by
    // the names above again. Also the assembly's (AssemblyBasis::reached).
    platform::ReachedFolder reached;
    // The outputs the command adds to rather than replaces (io.txt): its questions say so.
    QStringList appended;
    // How the others are written: as outputs the program names, or as a save at a name
    // the user chose (save_to_chosen_name).
    Writer writer = Writer::output;
    // The command's own token, under which the windows keep what they agreed to at its
    // questions; given by run_output_plan. Every hand-over of what it wrote passes it.
    AnswerToken answers = 0;
    // The command goes on writing after its run step returns (a simulation, until Stop):
    // its answers outlast run_output_plan, and its own end lets them go
    // (FileHolders::command_ended).
    bool ends_later = false;
};

struct OutputSteps {
    std::function<OutputPlan()> plan;   // the plan for the source's present name
    // Saves the source and gives where the save went (platform::WrittenFile::at); false
    // ends the command. Empty for a command without one. A save that gives no folder
    // ends the command with a box: nothing walks the source's name again.
    std::function<bool(platform::ReachedFolder&)> save;
    // Removes what an earlier run left at the outputs' names; may be empty.
    std::function<void(const OutputPlan&)> remove_stale;
    // The command itself (an assembly, a compile, a save, a simulation run), which
    // writes the outputs; the ones written, each with the file it wrote, for the windows
    // holding them, which take them within plan.reached (a command that reaches its
    // folder only as it writes sets it there).
    std::function<WrittenFiles(OutputPlan&)> run;
};

// The one sequence of a command that writes outputs, over its plan:
// - a source that is one of its outputs by identity, or a link through an output's
//   name, is refused with a box naming both: the output would replace the only copy;
// - each window holding an asked output with unsaved edits is asked (FileHolders), where
//   the output's writer will write it (write_does): one it refuses asks no window;
//   Cancel, or a Save As onto one of the outputs, ends the command;
// - the source is saved; saved under a name changed in any way (letters, extension,
//   folder), the plan is made again and every check above runs again;
// - `reached` is filled: the folder the save reached, where the command works on;
// - `kept` is filled, the stale outputs go, the command runs;
// - every window holding a written output takes it within `reached`, with or without
//   unsaved edits;
// - the windows are told the command has ended (unless it ends later, `ends_later`):
//   the answers it was given go, and no other command's.
// False when the command ended before anything was written.
bool run_output_plan(FileHolders& holders, platform::DialogService& dialogs,
                     const OutputSteps& steps);

// Every window whose file the command `token` wrote (`written`), within the folder `at` it
// reached, takes it there (FileHolders::file_replaced).
void hand_over(FileHolders& holders, const Written& written, const platform::ReachedFolder& at,
               AnswerToken token);

// For tests: `hook` runs each time a command's save of its source has succeeded, before
// anything else of the command runs. None: nothing runs.
void set_after_save_hook(std::function<void()> hook);

// Every save of `bytes` to `path`, a name the user chose (the overwrite question
// answered): both Save Listings, Save Memory, Save Log File As. It runs over a plan
// whose output is the file the user's links lead to, through the safe writer, so a
// window holding that file is asked over its edits and takes the new file.
// `writing` is told true before the write and false after it. None when the command
// ended at a question, else the write's outcome.
std::optional<Result<bool>> save_to_chosen_name(FileHolders& holders,
                                                platform::DialogService& dialogs,
                                                const QString& command, const QString& path,
                                                std::string_view bytes,
                                                const std::function<void(bool)>& writing = {});

}   // namespace shell
