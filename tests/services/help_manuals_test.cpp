#include "services/help/help_documents.h"
#include "services/help/help_navigation.h"
#include "services/help/help_text.h"

#include "basic/keyword_table.h"
#include "tests/basic/compiler_run_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace services;

namespace {

constexpr DocKind manuals[] = {DocKind::topics, DocKind::reference, DocKind::modules};

// A run of consecutive code lines: each one in the manuals is a whole program.
struct Example {
    int first_line = 0;
    std::string source;   // the lines, each ended by CR LF
    std::string output;   // what the "Output: " line after it says, when there is one
    bool has_output = false;
};

std::vector<Example> examples(const HelpDocument& doc)
{
    constexpr std::string_view output_label = "Output: ";
    std::vector<Example> found;
    const auto& lines = doc.doc_lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].style != LineStyle::code) continue;
        Example e;
        e.first_line = static_cast<int>(i);
        for (; i < lines.size() && lines[i].style == LineStyle::code; ++i)
            e.source += lines[i].text + "\r\n";
        if (i < lines.size() && lines[i].style == LineStyle::term
            && lines[i].text.starts_with(output_label)) {
            e.has_output = true;
            e.output = lines[i].text.substr(output_label.size());
        }
        found.push_back(e);
    }
    return found;
}

}   // namespace

TEST(HelpManuals, EachManualIsCrLfAsciiTextWithTopics)
{
    for (const DocKind k : manuals) {
        const std::string text = shipped_help_text(k);
        SCOPED_TRACE(std::string(help_document_file(k).file_name));
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.ends_with("\r\n"));
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool line_end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                                  || (c == '\n' && i > 0 && text[i - 1] == '\r');
            ASSERT_TRUE(line_end || c == '\t' || (c >= 32 && c < 127))
                << "byte " << int(c) << " at offset " << i;
        }
        const HelpDocument doc = parse_help_text(text);
        ASSERT_FALSE(doc.topic_entries.empty());
        EXPECT_EQ(doc.topic_entries.front().kind, EntryKind::topic);
    }
}

TEST(HelpManuals, EveryCompilerKeywordReachesAnEntryOfTheReferenceManual)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::reference));
    for (const std::string& keyword : basic::standard_keyword_table().basic_keywords)
        EXPECT_TRUE(focus_keyword(doc, DocKind::reference, keyword).has_value()) << keyword;
}

// Each example compiles, assembles without an error and, where the manual shows
// what it prints, sends exactly that to port 1.
TEST(HelpManuals, EveryExampleOfTheReferenceManualCompilesAndPrintsWhatItSays)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::reference));
    const std::vector<Example> all = examples(doc);
    EXPECT_GE(all.size(), 20u);
    for (const Example& e : all) {
        SCOPED_TRACE(testing::Message() << "example at line " << e.first_line + 1 << ":\n"
                                        << e.source);
        basic::testing::CompileFolder f;
        if (!e.has_output) {
            f.compile(e.source);
            ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
            const assembler::Assembly a = assembler::assemble_text(f.asm_text(), {});
            EXPECT_EQ(a.error_count, 0) << assembler::assembler_error_list(a);
            continue;
        }
        const basic::testing::PrintRun run = basic::testing::print_run(f, e.source, 1, 3000000);
        EXPECT_EQ(run.sent, e.output);
    }
}

// The module of the external modules manual builds as the manual says, against
// the interface header of this source tree.
TEST(HelpManuals, TheModuleExampleBuildsAsASharedLibrary)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::modules));
    std::string c_source;
    for (const Example& e : examples(doc))
        if (e.source.find("corvantis_module_create") != std::string::npos) c_source = e.source;
    ASSERT_FALSE(c_source.empty()) << "no example defines corvantis_module_create";

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("counter.c")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c_source.data(), static_cast<qint64>(c_source.size()));
    file.close();
    const QString abi_folder = QStringLiteral(CORVANTIS_SOURCE_DIR "/views");
    ASSERT_TRUE(QFile::exists(abi_folder + QStringLiteral("/module_abi.h")))
        << "module_abi.h not found in " << abi_folder.toStdString();
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    cc.start(QStringLiteral("cc"),
             {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-Wall"),
              QStringLiteral("-Werror"), QStringLiteral("-I") + abi_folder, QStringLiteral("-o"),
              QStringLiteral("libcounter.so"), QStringLiteral("counter.c")});
    ASSERT_TRUE(cc.waitForFinished(60000)) << "the C compiler cc did not run";
    EXPECT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("libcounter.so"))));
}
