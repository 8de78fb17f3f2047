#include "services/help/help_documents.h"
#include "services/help/help_text.h"
#include "tests/support/modes_bind_root.h"
#include "tests/support/unread_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace services;

namespace {

constexpr DocKind kinds[] = {DocKind::topics, DocKind::reference, DocKind::modules};

std::string folder_path(const QTemporaryDir& dir)
{
    return QFile::encodeName(dir.path()).toStdString() + "/";
}

void write(const std::string& path, const std::string& bytes)
{
    QFile f(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string read(const std::string& path)
{
    QFile f(QFile::decodeName(path.c_str()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
}

}   // namespace

TEST(HelpDocuments, EachDocumentHasItsCaptionAndShippedText)
{
    const std::pair<DocKind, std::string_view> captions[] = {
        {DocKind::topics, "Help Topics"},
        {DocKind::reference, "BASIC Compiler Reference Manual"},
        {DocKind::modules, "External Modules Manual"}};
    for (const auto& [kind, caption] : captions) {
        EXPECT_EQ(help_document_file(kind).caption, caption);
        EXPECT_FALSE(shipped_help_text(kind).empty()) << caption;
    }
}

TEST(HelpDocuments, AMissingDocumentIsCopiedIntoTheDataFolder)
{
    QTemporaryDir dir;
    const std::string folder = folder_path(dir);
    for (const DocKind k : kinds) {
        const std::string name(help_document_file(k).file_name);
        const auto r = read_help_document(folder, k);
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(*r.value, shipped_help_text(k)) << name;
        EXPECT_EQ(read(folder + name), shipped_help_text(k)) << name;
    }
}

// The viewer read the first file whose name ended in the manual's, so a user's
// "backup-helptopics.txt" was shown in place of the edited "helptopics.txt", and
// overwritten with the shipped text. Only the exact names are read and written.
TEST(HelpDocuments, TheUsersCopyIsReadAndNeverReplacedAndOtherNamesAreLeftAlone)
{
    for (const DocKind k : kinds) {
        const std::string name(help_document_file(k).file_name);
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const std::string folder = folder_path(dir);
        // A backup holding an earlier shipped text, beside the user's edited copy.
        const std::string earlier = "<topic>Placeholder\r\n";
        ASSERT_TRUE(was_shipped(k, earlier));
        write(folder + "backup-" + name, earlier);
        write(folder + name, "<topic>Mine\r\n");
        const auto mine = read_help_document(folder, k);
        ASSERT_TRUE(mine) << mine.message;
        EXPECT_EQ(*mine.value, "<topic>Mine\r\n");
        EXPECT_EQ(read(folder + name), "<topic>Mine\r\n");
        EXPECT_EQ(read(folder + "backup-" + name), earlier);

        // With only another name there, the manual comes under its own name.
        QFile::remove(QString::fromStdString(folder + name));
        const auto shipped = read_help_document(folder, k);
        ASSERT_TRUE(shipped) << shipped.message;
        EXPECT_EQ(*shipped.value, shipped_help_text(k));
        EXPECT_EQ(read(folder + name), shipped_help_text(k));
        EXPECT_EQ(read(folder + "backup-" + name), earlier);
    }
}

TEST(HelpDocuments, ADocumentThatCannotBePutThereIsTheBuiltInCopyWithAMessage)
{
    QTemporaryDir dir;
    const std::string folder = folder_path(dir) + "no such folder/";
    const auto r = read_help_document(folder, DocKind::modules);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r.value, shipped_help_text(DocKind::modules));
    EXPECT_NE(r.message.find("externalmodulesmanual.txt"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(folder), std::string::npos) << r.message;
}

// The first text each manual shipped: a copy of it was put in every data folder then.
constexpr std::string_view first_shipped = "<topic>Placeholder\r\n";

TEST(HelpDocuments, AnUntouchedCopyOfAnEarlierTextIsReplacedAnEditedOneKept)
{
    struct Case {
        const char* file;   // in the data folder
        std::string bytes;
        DocKind kind;
        bool replaced;
    };
    const Case cases[] = {
        {"helptopics.txt", std::string(first_shipped), DocKind::topics, true},
        {"externalmodulesmanual.txt", std::string(first_shipped), DocKind::modules, true},
        // One byte more than the shipped text: the user's own.
        {"basiccompilerreferencemanual.txt", std::string(first_shipped) + "\r\n",
         DocKind::reference, false},
        {"helptopics.txt", "<topic>Placeholder\n", DocKind::topics, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const std::string folder = folder_path(dir);
        write(folder + c.file, c.bytes);
        const auto r = read_help_document(folder, c.kind);
        ASSERT_TRUE(r) << r.message;
        EXPECT_TRUE(r.message.empty()) << r.message;
        const std::string expected = c.replaced ? shipped_help_text(c.kind) : c.bytes;
        EXPECT_EQ(*r.value, expected);
        EXPECT_EQ(read(folder + c.file), expected);
    }
}

// Texts of Help Topics that the program carried between two releases: a copy one of
// them left in a data folder is an earlier text, replaced by the present one, not
// the user's own. The full SHA-256 of each.
TEST(HelpDocuments, EveryEarlierTextOfHelpTopicsIsKnownByItsDigest)
{
    const char* earlier[] = {
        // The help panel, the run items in the Breakpoints submenu, Auto Case.
        "cb88b02511124a8c07b9ced007c6c71268ebe7c90920939af690379420851f30",
        // What the program does; the menu walk over every window.
        "94c2b78d8b492cc0fad11065a1048d99662459b2599aa7d2ab68ca54b1d4c8e4",
        // Every write path's question names the window; scaling and the font dialog.
        "41c3245f88bf02f903aae86524fb5f5f645dec4421f4029c8ae834b5effa364a",
    };
    for (const char* digest : earlier) {
        EXPECT_TRUE(was_shipped_digest(DocKind::topics, digest)) << digest;
        EXPECT_FALSE(was_shipped_digest(DocKind::reference, digest)) << digest;
    }
    // The one digest of a placeholder text the three shared is known for each.
    for (const DocKind k : kinds)
        EXPECT_TRUE(was_shipped(k, first_shipped)) << help_document_file(k).file_name;
}

// So that the next change of a manual replaces the copies of its present text.
TEST(HelpDocuments, ThePresentTextOfEachManualIsAmongTheShippedTexts)
{
    for (const DocKind k : kinds) {
        const std::string text = shipped_help_text(k);
        EXPECT_TRUE(was_shipped(k, text))
            << help_document_file(k).file_name << ": add its SHA-256 to the shipped digests, "
            << QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
                   .toHex()
                   .toStdString();
        EXPECT_FALSE(was_shipped(k, text + " ")) << help_document_file(k).file_name;
    }
}

// A 3 GB sparse helptopics.txt froze the program and grew it past 2 GB when Help
// Topics was opened, and a 100 GB one aborted it. A manual over 4 MB is refused
// without a byte of it read, with a message naming it and its size; one of 4 MB is read.
TEST(HelpDocuments, AManualOverFourMegabytesIsRefusedUnread)
{
    ASSERT_GE(corvantis_test::bytes_read_so_far(), 0)
        << "no read count at " << corvantis_test::process_io_path;
    const struct {
        const char* what;
        qint64 size;
        bool read;
    } cases[] = {{"4 MB", help_file_limit, true},
                 {"a byte more", help_file_limit + 1, false},
                 {"3 GB", 3LL << 30, false},
                 {"100 GB", 100LL << 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string folder = folder_path(dir);
        const QString manual = dir.filePath(QStringLiteral("helptopics.txt"));
        ASSERT_TRUE(corvantis_test::make_sparse_file(manual, c.size));
        const long long before = corvantis_test::bytes_read_so_far();
        const auto r = read_help_document(folder, DocKind::topics);
        const long long read = corvantis_test::bytes_read_so_far() - before;
        if (c.read) {
            ASSERT_TRUE(r) << r.message;
            EXPECT_EQ(static_cast<qint64>(r.value->size()), c.size);
            continue;
        }
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message,
                  "The help file helptopics.txt in the folder " + folder + " has "
                      + std::to_string(c.size)
                      + " bytes, more than the 4 MB a manual may have, and is not read.");
        EXPECT_LT(read, 64 * 1024);
        EXPECT_EQ(QFileInfo(manual).size(), c.size);   // left as it was
    }
}

// A helptopics.txt whose lines end in a bare LF (or a bare CR), as another editor may
// save it, showed as raw text with its tags, all under one topic. Each manual reads
// from the data folder as the shipped one with CR LF does.
TEST(HelpDocuments, AManualWithBareLineFeedsOrCarriageReturnsReadsAsWithCrLf)
{
    QTemporaryDir dir;
    const std::string folder = folder_path(dir);
    for (const DocKind k : kinds) {
        const std::string name(help_document_file(k).file_name);
        const std::string shipped = shipped_help_text(k);
        ASSERT_NE(shipped.find("\r\n"), std::string::npos) << name << " is shipped with CR LF";
        const HelpDocument expected = parse_help_text(shipped);
        ASSERT_GT(expected.topic_entries.size(), 1u) << name;
        for (const char* end : {"\n", "\r"}) {
            SCOPED_TRACE(name + (end[0] == '\n' ? " with LF" : " with CR"));
            std::string bytes;
            for (std::size_t at = 0; at < shipped.size(); ++at) {
                const bool crlf = shipped.compare(at, 2, "\r\n") == 0;
                bytes += crlf ? end : shipped.substr(at, 1);
                at += crlf ? 1 : 0;
            }
            write(folder + name, bytes);
            const auto r = read_help_document(folder, k);
            ASSERT_TRUE(r) << r.message;
            const HelpDocument doc = parse_help_text(*r.value);
            EXPECT_EQ(doc.shown_text, expected.shown_text);
            ASSERT_EQ(doc.doc_lines.size(), expected.doc_lines.size());
            for (std::size_t i = 0; i < doc.doc_lines.size(); ++i) {
                EXPECT_EQ(doc.doc_lines[i].start, expected.doc_lines[i].start) << i;
                EXPECT_EQ(doc.doc_lines[i].style, expected.doc_lines[i].style) << i;
            }
            ASSERT_EQ(doc.topic_entries.size(), expected.topic_entries.size());
            for (std::size_t i = 0; i < doc.topic_entries.size(); ++i) {
                EXPECT_EQ(doc.topic_entries[i].text, expected.topic_entries[i].text);
                EXPECT_EQ(doc.topic_entries[i].line, expected.topic_entries[i].line);
            }
            ASSERT_EQ(doc.topic_aliases.size(), expected.topic_aliases.size());
            for (std::size_t i = 0; i < doc.topic_aliases.size(); ++i)
                EXPECT_EQ(doc.topic_aliases[i].entry, expected.topic_aliases[i].entry);
        }
    }
}

// A manual that is there and could not be read gave a box without the reason: a FIFO or
// a folder at its name, another user's link in a shared folder, a file the user may not
// read. The box says why on its second line, and nothing is written in its place.
TEST(HelpDocuments, AManualThatCannotBeReadIsRefusedWithTheReason)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        bool runs;
        bool bind_modes;   // read as the file's mode says, root too
        // Makes what stands at `manual` (in the shared folder `shared`); the reason told.
        std::function<std::string(const std::string& manual, const std::string& shared)> make;
    };
    const Case cases[] = {
        {"a FIFO", true, false,
         [](const std::string& manual, const std::string&) {
             EXPECT_EQ(::mkfifo(manual.c_str(), 0600), 0);
             return manual + " is not a regular file.";
         }},
        {"a folder", true, false,
         [](const std::string& manual, const std::string&) {
             EXPECT_TRUE(QDir().mkdir(QFile::decodeName(manual.c_str())));
             return manual + " is not a regular file.";
         }},
        {"a file the user may not read", true, true,
         [](const std::string& manual, const std::string&) {
             write(manual, "<topic>Mine\r\n");
             EXPECT_EQ(::chmod(manual.c_str(), 0200), 0);
             return manual + ": " + std::strerror(EACCES);
         }},
        {"through another user's link in a shared folder", root, false,
         [](const std::string& manual, const std::string& shared) {
             write(shared + "theirs.txt", "<topic>Theirs\r\n");
             std::filesystem::create_symlink(shared + "theirs.txt", manual);
             EXPECT_EQ(::lchown(manual.c_str(), 65534, 65534), 0);
             return manual + " is another user's link in a shared folder; it was not followed.";
         }},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.runs) {
            skipped = true;
            continue;
        }
        QTemporaryDir dir;
        const std::string folder = folder_path(dir);
        ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        const std::string manual = folder + "helptopics.txt";
        const std::string reason = c.make(manual, folder);
        struct stat st {};
        ASSERT_EQ(::lstat(manual.c_str(), &st), 0);
        std::optional<corvantis_test::FifoWatchdog> watchdog;
        if (S_ISFIFO(st.st_mode)) watchdog.emplace(QFile::decodeName(manual.c_str()));
        std::optional<corvantis_test::ModesBindRoot> modes;
        if (c.bind_modes && !modes.emplace().held()) {
            skipped = true;
            continue;
        }
        const auto r = read_help_document(folder, DocKind::topics);
        modes.reset();
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "Can not read the help file helptopics.txt in the folder " + folder
                                 + ".\r\n" + reason);
        EXPECT_FALSE(watchdog && watchdog->fired()) << "opened to be read";
        struct stat now {};
        ASSERT_EQ(::lstat(manual.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, st.st_ino) << "written in its place";
    }
    if (skipped)
        GTEST_SKIP()
            << (root ? "root could not be bound by the modes: the unreadable row did not run"
                     : "another user's link takes root to make: that row did not run");
}

// The manuals and the README say each manual the program brings is under 64 KB, and
// nothing held the figure: Help Topics had grown past it. The size is the shipped
// file's, and the words that state it are checked to name this figure.
constexpr qint64 stated_manual_size = 64 * 1024;

TEST(HelpDocuments, EveryShippedManualIsUnderTheSizeTheManualsState)
{
    const QString source = QStringLiteral(CORVANTIS_SOURCE_DIR);
    const QString said = QStringLiteral("under %1 KB").arg(stated_manual_size / 1024);
    for (const DocKind k : kinds) {
        const std::string_view file_name = help_document_file(k).file_name;
        const QString name =
            QString::fromLatin1(file_name.data(), static_cast<qsizetype>(file_name.size()));
        SCOPED_TRACE(name.toStdString());
        const QFileInfo file(source + QStringLiteral("/services/help/help_manuals/") + name);
        ASSERT_TRUE(file.isFile()) << "no manual at " << file.filePath().toStdString();
        EXPECT_LT(file.size(), stated_manual_size);
        EXPECT_EQ(static_cast<qint64>(shipped_help_text(k).size()), file.size());
    }
    for (const QString& where :
         {source + QStringLiteral("/README.md"),
          source + QStringLiteral("/services/help/help_manuals/helptopics.txt")}) {
        QFile f(where);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "nothing to read at " << where.toStdString();
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).simplified().contains(said))
            << where.toStdString() << " does not say \"" << said.toStdString() << "\"";
    }
}
