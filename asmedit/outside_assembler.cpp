#include "asmedit/outside_assembler.h"

#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "platform/plain_text.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace asmedit {
namespace {

// An output the outside assembler left in the work folder, or none when it left none
// that a regular file within its bound holds.
std::optional<std::string> read_bytes(const QString& path, const shell::FileBound& bound)
{
    shell::Result<std::string> r = shell::read_file_bytes(shell::byte_path(path), bound);
    if (!r) return std::nullopt;
    return std::move(*r.value);
}

}   // namespace

OutsideRun run_outside_assembler(const QString& program, const QString& options,
                                 std::string_view source, int timeout_units)
{
    OutsideRun run;
    QTemporaryDir work;
    if (!work.isValid()) {
        run.message = QStringLiteral("No temporary folder: ") + work.errorString();
        return run;
    }
    run.work_source = work.filePath(platform::latin1(work_source_name));
    if (!platform::write_file_safely(shell::byte_path(run.work_source), source)) {
        run.message = QStringLiteral("The work copy could not be written: ") + run.work_source;
        return run;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(QProcess::splitCommand(options) << run.work_source);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());   // what it keeps beside itself
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(5000)) {
        run.message = p.errorString();
        return run;
    }
    bool finished = false;
    for (int i = 0; i < timeout_units && !finished; ++i)
        finished = p.waitForFinished(100) || p.state() == QProcess::NotRunning;
    if (!finished) {
        p.kill();
        p.waitForFinished(1000);
        run.state = OutsideRun::State::timed_out;
        return run;
    }
    run.state = OutsideRun::State::finished;
    run.obj = read_bytes(work.filePath(QStringLiteral("00000000.obj")), shell::program_file_bound);
    run.listing = read_bytes(work.filePath(QStringLiteral("00000000.lst")), shell::listing_bound);
    return run;
}

std::string fix_listing(std::string_view listing, std::string_view work_source,
                        std::string_view listing_path)
{
    std::string text;
    text::for_each_line(listing, [&text](std::string_view line) {
        text.append(line);
        text += "\r\n";
    });
    if (work_source.empty()) return text;
    for (std::size_t at = text.find(work_source); at != std::string::npos;
         at = text.find(work_source, at + listing_path.size()))
        text.replace(at, work_source.size(), listing_path);
    return text;
}

int listing_error_count(std::string_view listing)
{
    const std::size_t eq = listing.rfind('=');
    const std::string_view rest = eq == std::string_view::npos ? listing : listing.substr(eq + 1);
    return platform::rounded_int(platform::leading_number(rest));
}

shell::AssemblyBasis outside_basis(const QString& folder, const QString& name)
{
    shell::AssemblyBasis basis{folder, name, {}};
    basis.options.gen_hex = false;
    basis.options.obj_copy = false;
    return basis;
}

OutsideOutcome keep_outside_outputs(const OutsideRun& run, const QString& folder,
                                    const QString& name, const QStringList& kept)
{
    using platform::MsgStyle;
    OutsideOutcome out;
    if (run.state == OutsideRun::State::not_started) {
        out.messages.push_back(
            {QStringLiteral("TASM could not be started.\r\n") + run.message, MsgStyle::error});
        return out;
    }
    if (run.state == OutsideRun::State::timed_out) {
        out.messages.push_back(
            {QStringLiteral("Error: Time-out while waiting TASM to complete the process."),
             MsgStyle::information});
        return out;
    }
    const QString base = folder + name;
    const QString lst = base + QStringLiteral(".lst"), obj = base + QStringLiteral(".obj");
    const shell::AssemblyBasis basis = outside_basis(folder, name);
    const assembler::KeptFiles kept_off = shell::kept_files(kept);
    std::optional<std::string> listing;
    if (run.listing)
        listing =
            fix_listing(*run.listing, shell::byte_path(run.work_source), shell::byte_path(lst));
    // Only a clean run's outputs stay; those of any other go, so a file a window holds,
    // which is not removed, is not written with them either.
    const bool clean = run.obj && listing && listing_error_count(*listing) == 0;
    const auto write = [&](const QString& path, const std::string& bytes) {
        if (!clean && assembler::kept_file(kept_off, shell::byte_path(path))) return;
        std::string why;
        if (platform::write_output_file(shell::byte_path(path), bytes, &why)) {
            if (clean) out.written << path;
            return;
        }
        out.messages.push_back({QStringLiteral("The file ") + path
                                    + QStringLiteral(" could not be written.\r\n")
                                    + shell::qt_path(why),
                                MsgStyle::error});
    };
    if (run.obj) write(obj, *run.obj);
    if (listing) write(lst, *listing);
    if (!run.obj || !listing || (clean && (!QFileInfo::exists(obj) || !QFileInfo::exists(lst)))) {
        out.messages.push_back({QStringLiteral("Assembly was not successful.\r\nTASM.EXE failed to "
                                               "generate the expected files %1.lst and %1.obj!")
                                    .arg(name),
                                MsgStyle::information});
        shell::delete_assembler_outputs(basis, kept);
        out.written.clear();
        return out;
    }
    out.listing = listing;
    if (const int n = listing_error_count(*out.listing); n != 0) {
        out.messages.push_back({QStringLiteral("Assembly was not successful.\r\n"
                                               "Your assembler source contains %1 errors.")
                                    .arg(n),
                                MsgStyle::information});
        shell::delete_assembler_outputs(basis, kept);
    }
    return out;
}

}   // namespace asmedit
