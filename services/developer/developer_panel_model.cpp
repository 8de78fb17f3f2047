/*
 * Holds the developer panel's logic apart from its widgets. A table ties each switch's control
 * name and caption to a flag in shell::DeveloperSwitches, and two of those flags are copied into
 * the compile options. Keyword load logs are rebuilt in a fresh list, and a shown log is saved as
 * CR LF text into the data folder.
 */
#include "services/developer/developer_panel_model.h"

#include "asmedit/keyword_list.h"
#include "basic/compiler_state.h"
#include "basic/keyword_table.h"
#include "platform/dialog_service.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"

#include <QDir>

namespace services {

using Switches = shell::DeveloperSwitches;

const std::array<DeveloperSwitch, 6> developer_switches = {{
    {"check_configbits_clip", "Enable Config Bits Clipboard Copy", &Switches::dev_config_bits_clip},
    {"check_pinfunctions_clip", "Enable Pin Functions Clipboard Copy",
     &Switches::dev_pin_functions_clip},
    {"check_print_append", "Print Append Code Lines in Compiler Listing",
     &Switches::dev_print_append},
    {"check_disable_crypt", "Disable Lines Crypting in Compiler Listing", &Switches::dev_no_crypt},
    {"check_print_debug", "Print Debug Comment Lines in Compiler Listing",
     &Switches::dev_debug_comments},
    {"check_debug_files", "Generate Compiler Debug Txt Files", &Switches::dev_debug_files},
}};

void set_all_switches(Switches& switches, bool on)
{
    // Writes through each entry's pointer to member, so exactly the six table flags change and no
    // other field of the switches is touched.
    for (const DeveloperSwitch& s : developer_switches) switches.*s.member = on;
}

void apply_developer_switches(const Switches& switches, basic::CompileOptions& options)
{
    // Only these two of the six switches reach the compile options.
    options.dev_debug_comments = switches.dev_debug_comments;
    options.dev_debug_files = switches.dev_debug_files;
}

std::string_view shown_log_name(KeywordLog log)
{
    return log == KeywordLog::asm_list ? "_asm_log.txt" : "_comp_log.txt";
}

std::string fresh_keyword_load_log(KeywordLog log)
{
    if (log == KeywordLog::asm_list) {
        const shell::WindowOpen no_window_open{};
        asmedit::AsmKeywordList list(no_window_open);
        list.build_asm_keywords({});
        list.close_asm_keyword_set(1);
        return list.asm_load_log;
    }
    basic::KeywordTable table;
    basic::build_basic_keywords(table, {});
    basic::close_basic_keyword_set(table, true);
    return table.comp_load_log;
}

LogSaveOutcome save_load_log(const QString& data_folder, std::string_view shown_log_name,
                             const QString& text)
{
    if (shown_log_name.empty() || text.isEmpty())
        return {QStringLiteral("Nothing to save..."), platform::MsgStyle::information};
    // data_folder is joined with no separator, so it must end in one; for "/d/" and "_asm_log.txt"
    // the file is "/d/#load_logs/z80_asm_log.txt".
    const QString folder = data_folder + QStringLiteral("#load_logs");
    const QString path =
        folder + QStringLiteral("/z80")
        + QString::fromLatin1(shown_log_name.data(), static_cast<qsizetype>(shown_log_name.size()));
    QString body = text;
    // Line ends are first made LF, one trailing LF is dropped, then all become CR LF and one is
    // added: "a\r\nb\n" gives "a\r\nb\r\n", and "a" gives "a\r\n".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    body += QStringLiteral("\r\n");
    const QByteArray bytes = body.toLatin1();
    // The folder is made before the write; a failure of either step returns the error box with the
    // full native path.
    if (!platform::make_folders(shell::byte_path(folder), 0777)
        || !platform::write_file_safely(
            shell::byte_path(path),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return {
            QStringLiteral("The log file could not be saved:\r\n") + QDir::toNativeSeparators(path),
            platform::MsgStyle::error};
    return {QStringLiteral("File saved:\r\n") + QDir::toNativeSeparators(path),
            platform::MsgStyle::plain};
}

}   // namespace services
