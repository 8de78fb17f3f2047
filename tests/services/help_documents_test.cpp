#include "services/help/help_documents.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

TEST(HelpDocuments, TheUsersCopyIsReadAndNeverReplaced)
{
    QTemporaryDir dir;
    const std::string folder = folder_path(dir);
    // An edited copy under the shipped name, and a copy of another name ending in it.
    write(folder + "helptopics.txt", "<topic>Mine\r\n");
    write(folder + "old_basiccompilerreferencemanual.txt", "<topic>Older\r\n");

    const auto topics = read_help_document(folder, DocKind::topics);
    ASSERT_TRUE(topics) << topics.message;
    EXPECT_EQ(*topics.value, "<topic>Mine\r\n");
    EXPECT_EQ(read(folder + "helptopics.txt"), "<topic>Mine\r\n");

    const auto reference = read_help_document(folder, DocKind::reference);
    ASSERT_TRUE(reference) << reference.message;
    EXPECT_EQ(*reference.value, "<topic>Older\r\n");
    EXPECT_FALSE(
        QFile::exists(QString::fromStdString(folder + "basiccompilerreferencemanual.txt")));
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
        {"my_externalmodulesmanual.txt", std::string(first_shipped), DocKind::modules, true},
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
