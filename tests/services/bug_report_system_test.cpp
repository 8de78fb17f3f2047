/*
 * Tests the pieces that make a bug report: report_files, which turns the last used HEX, BAS and
 * ASM settings into labelled files; build_system_report, which lists the settings and attaches
 * those files; and the field check and message joiner. Each test makes a Folder, which is a
 * temporary directory holding settings.ini and a SettingsStore over it. It writes files there,
 * names them through the three "Auto Start … File" settings, and checks the labels, the paths or
 * the exact report text. Most of the SystemReport tests make sure the access-code setting's value
 * never leaves: not as a listed setting, and not through an attached settings file, a link to it,
 * a copy of it, or any text that quotes the value.
 */
#include "services/network/bug_report_system.h"

#include "platform/settings_store.h"
#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

using namespace services;

namespace {

// Each Folder has its own temporary directory. store is declared after dir, so it is built once
// the directory's path is known.
struct Folder {
    corvantis_test::TempFolder dir;
    platform::SettingsStore store{QString::fromStdString(dir.path().string() + "/settings.ini")};

    // Writes in binary mode so CR LF reaches the disk unchanged, and returns the full path. The
    // default text keeps files small.
    std::string file(const std::string& name, const std::string& text = "text\r\n") const
    {
        const std::string path = dir.path().string() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Builds a path in the folder without creating the file.
    std::string path(const std::string& name) const { return dir.path().string() + "/" + name; }
    // Sets all three last-file settings at once. An empty string clears a slot, so a case that
    // reuses the store never sees the previous case's files.
    void last_files(const std::string& hex, const std::string& bas, const std::string& asm_file)
    {
        store.save_setting("Auto Start Hex File", hex);
        store.save_setting("Auto Start Bas File", bas);
        store.save_setting("Auto Start Asm File", asm_file);
    }
};

using Sections = std::vector<std::pair<std::string, std::string>>;

// Reduces report_files to (label, path) pairs in the order they are returned.
Sections sections_of(const platform::SettingsStore& store)
{
    Sections out;
    for (const ReportFile& f : report_files(store)) out.emplace_back(f.label, f.path);
    return out;
}

}   // namespace

TEST(BugReportFiles, ProgramFileBringsItsBasicSourceUnlessThatIsTheLastBasicFile)
{
    Folder f;
    // prog.obj exists only so the first case can name it; the report reaches it through prog.hex.
    f.file("prog.obj");
    const std::string hex = f.file("prog.hex"), bas = f.file("prog.bas"),
                      other = f.file("other.bas"), source = f.file("main.asm"),
                      lone_obj = f.file("lone.obj"), lone_bas = f.file("lone.bas"),
                      upper_bas = f.file("PROG.BAS");
    const std::string hex_label = "The last used HEX file: ",
                      program_bas_label = "BAS file for the last used HEX file: ",
                      bas_label = "The last used BAS file: ",
                      asm_label = "The last used ASM file: ";
    struct Case {
        const char* name;
        std::string hex, bas, asm_file;
        Sections expected;
    };
    // Worked through the cases. An OBJ setting brings in prog.hex, and prog.bas is added as that
    // program's BAS file because the last BAS file is other.bas. When the last BAS file is
    // prog.bas, or is named PROG.BAS, the program's BAS section is dropped instead. lone.obj has
    // no lone.hex beside it, so only lone.bas is listed. Names whose files do not exist give no
    // section at all.
    const Case cases[] = {
        // A loaded OBJ image is reported through the HEX file of its name.
        {"OBJ with HEX and BAS beside it",
         f.path("prog.obj"),
         other,
         source,
         {{hex_label, hex}, {program_bas_label, bas}, {bas_label, other}, {asm_label, source}}},
        {"HEX file, its BAS file is the last BAS file",
         hex,
         bas,
         "",
         {{hex_label, hex}, {bas_label, bas}}},
        {"its BAS file named in another case",
         hex,
         upper_bas,
         "",
         {{hex_label, hex}, {bas_label, upper_bas}}},
        {"OBJ without a HEX file: only its BAS file",
         lone_obj,
         "",
         "",
         {{program_bas_label, lone_bas}}},
        {"files that are gone give no section",
         f.path("gone.hex"),
         f.path("gone.bas"),
         f.path("gone.asm"),
         {}},
        {"nothing used yet", "", "", "", {}},
    };
    // All cases share one store; last_files overwrites all three slots each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.last_files(c.hex, c.bas, c.asm_file);
        EXPECT_EQ(sections_of(f.store), c.expected);
    }
}

TEST(BugReportFiles, ExtensionsCompareWithoutRegardToCase)
{
    Folder f;
    // PROG.HEX finds PROG.bas, so extensions are matched without regard to case.
    const std::string hex = f.file("PROG.HEX"), bas = f.file("PROG.bas");
    f.last_files(hex, "", "");
    EXPECT_EQ(sections_of(f.store), (Sections{{"The last used HEX file: ", hex},
                                              {"BAS file for the last used HEX file: ", bas}}));
}

TEST(SystemReport, ListsTheSettingsButTheSecretOnesThenTheFiles)
{
    Folder f;
    // No CR LF at the end, and a byte outside ASCII, which must come through as it is.
    const std::string source = f.file("main.asm", "\tORG 0\r\n\tDB 0E9H ; \xE9");
    f.last_files("", "", source);
    f.store.save_setting("Main Font", "Tahoma");
    // The secret setting; neither its value nor its key may appear in the report.
    f.store.save_setting("Developer Panel Access Code", "brandivel7264");
    f.store.save_setting_long("Tips", 1);

    // Sections are separated by a line of sixty asterisks and CR LF.
    const std::string stars = std::string(60, '*') + "\r\n";
    // Settings appear in the order shown, numbered from 0 and separated by tabs. Empty ones are
    // still listed. The secret is left out without a gap in the numbers, so Main Font is 3 and
    // Tips is 4. The ASM file's text follows its header, and a CR LF is added because the file
    // does not end with one.
    const std::string expected = stars + "Z80 Corvantis v11.673 registry key values:\r\n"
                                 "0\tAuto Start Asm File\t" + source + "\r\n"
                                 "1\tAuto Start Bas File\t\r\n"
                                 "2\tAuto Start Hex File\t\r\n"
                                 "3\tMain Font\tTahoma\r\n"
                                 "4\tTips\t1\r\n"
                                 + stars + "The last used ASM file: " + source + "\r\n"
                                 "\tORG 0\r\n\tDB 0E9H ; \xE9\r\n" + stars;
    const std::string report = build_system_report(f.store);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(report.find("brandivel7264"), std::string::npos);
    EXPECT_EQ(report.find("Access Code"), std::string::npos);
}

TEST(SystemReport, SecretSettingIsLeftOutWholeWhateverItHolds)
{
    // Values that would split into lines of their own when the list is read back.
    const std::string values[] = {"code\r\n\tTail Setting\tleak",
                                  "code\r\n7\tTail Setting\tleak",
                                  "code\n\tTail Setting\tleak",
                                  "code\r\tTail Setting\tleak",
                                  "\tTail Setting\tleak",
                                  std::string("code\0\tTail Setting\tleak", 23),
                                  "code\x01\xff\tTail Setting\tleak"};
    // A fresh Folder for each value, so each report holds just these two settings. Main Font must
    // be numbered 0, which shows the secret took no number, even though its key sorts before Main
    // Font.
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        Folder f;
        f.store.save_setting("Developer Panel Access Code", value);
        f.store.save_setting("Main Font", "Tahoma");
        const std::string report = build_system_report(f.store);
        EXPECT_EQ(report.find("leak"), std::string::npos) << report;
        EXPECT_EQ(report.find("Tail Setting"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\n0\tMain Font\tTahoma\r\n"), std::string::npos) << report;
    }
}

// The last assembler file pointed at the settings file itself, and the report
// attached it, access code included. By its own name, another spelling of it or
// a link, the settings file is never attached.
TEST(SystemReport, NeverAttachesTheSettingsFile)
{
    struct Case {
        const char* what;
        // Returns the path that is stored in a last-file slot. The link case creates the link as a
        // side effect.
        std::function<std::string(const Folder&)> name;   // the settings file, named so
    };
    const Case cases[] = {
        {"its own name", [](const Folder& f) { return f.path("settings.ini"); }},
        {"a link",
         [](const Folder& f) {
             std::filesystem::create_symlink(f.path("settings.ini"), f.path("link.asm"));
             return f.path("link.asm");
         }},
        {"another spelling of its path", [](const Folder& f) { return f.path("./settings.ini"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.store.save_setting("Developer Panel Access Code", "brandivel7264");
        const std::string source = f.file("main.asm");
        const std::string named = c.name(f);
        // Each slot in turn names the settings file.
        for (const std::string& slot :
             {std::string("Hex"), std::string("Bas"), std::string("Asm")}) {
            // Resets the slots, with the ASM slot on the harmless source, before one slot is
            // overwritten. When the slot is Asm, this replaces the source.
            f.last_files({}, {}, source);
            f.store.save_setting("Auto Start " + slot + " File", named);
            const std::string report = build_system_report(f.store);
            EXPECT_EQ(report.find("brandivel7264"), std::string::npos) << slot << report;
            // "file: " ends every section label, so this rules out a section for the named file
            // under any label.
            EXPECT_EQ(report.find("file: " + named), std::string::npos) << slot;
        }
        // The check above must not pass just because nothing at all is attached.
        f.last_files({}, {}, source);   // another file is still attached
        EXPECT_NE(build_system_report(f.store).find("The last used ASM file: " + source),
                  std::string::npos);
    }
}

// Only the settings file's present device and inode were left out. A hard link made
// before a save is a stale copy after it (the writer renames a new file over the name),
// and a copy set aside as "settings.ini.unreadable" is another file: either, named as
// a last file, went out with the access code. No attached text carries a secret
// setting's value, the present one or one a copy kept: such a file is left out, and
// the report says so.
TEST(SystemReport, NoAttachmentCarriesASecretSettingsValue)
{
    const std::string code = "brandivel7264";
    struct Case {
        const char* what;
        std::function<std::string(Folder&)> make;   // the file to name, after the settings
        std::vector<std::string> secrets;           // values that must not be sent
        bool stored = true;                         // the code is in the settings file
    };
    // A copy of the settings file as it is now, its bytes turned by `spelled`.
    const auto copy_of_settings = [](Folder& f, const std::string& name,
                                     const std::function<std::string(std::string)>& spelled) {
        // Reads the settings file as it is now, before the case changes it, so the copy keeps the
        // old bytes.
        std::ifstream in(f.path("settings.ini"), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        return f.file(name, spelled(text));
    };
    // Spreads each byte into two, putting a zero byte after it for little-endian or before it for
    // big-endian, with the matching byte order mark in front.
    const auto utf16 = [](bool big_endian) {
        return [big_endian](const std::string& text) {
            std::string out = big_endian ? "\xfe\xff" : "\xff\xfe";
            for (char c : text) {
                if (big_endian) out += '\0';
                out += c;
                if (!big_endian) out += '\0';
            }
            return out;
        };
    };
    // UTF-32: the byte order mark written only when `bom`.
    const auto utf32 = [](bool big_endian, bool bom) {
        return [big_endian, bom](const std::string& text) {
            std::string out = !bom         ? ""
                              : big_endian ? std::string("\0\0\xfe\xff", 4)
                                           : std::string("\xff\xfe\0\0", 4);
            for (char c : text) {
                const std::string zeros(3, '\0');
                out += big_endian ? zeros + c : c + zeros;
            }
            return out;
        };
    };
    const Case cases[] = {
        {"a hard link made, the settings written once",
         [](Folder& f) {
             // The link shares the settings file's bytes at first. The next save puts a new file
             // under the name, so notes.asm keeps the old content, including the code.
             std::filesystem::create_hard_link(f.path("settings.ini"), f.path("notes.asm"));
             f.store.save_setting("Main Font", "Courier");
             return f.path("notes.asm");
         },
         {code}},
        {"a hard link, the code changed since",
         [](Folder& f) {
             std::filesystem::create_hard_link(f.path("settings.ini"), f.path("notes.asm"));
             // After this save both the old and the new code are in use somewhere, so neither may
             // be sent.
             f.store.save_setting("Developer Panel Access Code", "quorvane5581");
             return f.path("notes.asm");
         },
         {code, "quorvane5581"}},
        {"a copy kept aside as unreadable",
         [](Folder& f) {
             // A byte-for-byte copy under another name, so it is another file.
             std::filesystem::copy_file(f.path("settings.ini"), f.path("settings.ini.unreadable"));
             return f.path("settings.ini.unreadable");
         },
         {code}},
        {"a source that quotes the code",
         [&code](Folder& f) { return f.file("main.asm", "\tHALT\t; " + code + "\r\n"); },
         {code}},
        {"the code split by the 256 KB cut",
         [&code](Folder& f) { return f.file("big.asm", std::string(256 * 1024 - 5, ';') + code); },
         {code, code.substr(0, 5)}},
        // The settings reader takes CR alone as a line end too.
        {"a stale copy with CR line ends, the code changed since",
         [&copy_of_settings](Folder& f) {
             const std::string copy = copy_of_settings(f, "old.ini", [](std::string t) {
                 // Turns every LF into CR, leaving CR-only line ends.
                 std::replace(t.begin(), t.end(), '\n', '\r');
                 return t;
             });
             f.store.save_setting("Developer Panel Access Code", "quorvane5581");
             return copy;
         },
         {code, "quorvane5581"}},
        {"a UTF-16 copy",
         [&](Folder& f) { return copy_of_settings(f, "u16.txt", utf16(false)); },
         {code}},
        {"a big-endian UTF-16 copy, the code changed since",
         [&](Folder& f) {
             const std::string copy = copy_of_settings(f, "u16be.txt", utf16(true));
             f.store.save_setting("Developer Panel Access Code", "quorvane5581");
             return copy;
         },
         {code, "quorvane5581"}},
        {"a UTF-32 copy with its byte order mark",
         [&](Folder& f) { return copy_of_settings(f, "u32.txt", utf32(false, true)); },
         {code}},
        {"a big-endian UTF-32 copy without one, the code changed since",
         [&](Folder& f) {
             const std::string copy = copy_of_settings(f, "u32be.txt", utf32(true, false));
             f.store.save_setting("Developer Panel Access Code", "quorvane5581");
             return copy;
         },
         {code, "quorvane5581"}},
        // The code in effect while none is stored is the built-in one.
        {"a source that quotes the default code, none stored",
         [&code](Folder& f) { return f.file("main.asm", "\tHALT\t; " + code + "\r\n"); },
         {code},
         false},
    };
    // The note that stands in place of a left-out file's text.
    const std::string word =
        "(Not attached: the file holds the value of a secret setting, which the report never "
        "sends.)\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& slot :
             {std::string("Hex"), std::string("Bas"), std::string("Asm")}) {
            SCOPED_TRACE(slot);
            Folder f;
            // When stored is false, no code is written, so the built-in one applies.
            if (c.stored) f.store.save_setting("Developer Panel Access Code", code);
            // Clearing the slots writes the settings file, so it exists before make copies it or
            // links to it.
            f.last_files({}, {}, {});
            const std::string named = c.make(f);
            const std::string source = f.file("other.asm", "\tNOP\r\n");
            // The Asm case names the file in the ASM slot directly. Otherwise the ASM slot holds
            // the harmless other.asm, and the slot under test is given the named file.
            f.last_files({}, {}, slot == "Asm" ? named : source);
            if (slot != "Asm") f.store.save_setting("Auto Start " + slot + " File", named);
            const std::string report = build_system_report(f.store);
            for (const std::string& secret : c.secrets)
                EXPECT_EQ(report.find(secret), std::string::npos) << secret << "\n" << report;
            // The named file's header is followed directly by the note, not by the file's text.
            EXPECT_NE(report.find("file: " + named + "\r\n" + word), std::string::npos) << report;
            if (slot != "Asm") {
                // A harmless file named alongside is still attached in full.
                EXPECT_NE(report.find("The last used ASM file: " + source + "\r\n\tNOP\r\n"),
                          std::string::npos)
                    << report;
            }
        }
    }
}

TEST(SystemReport, AttachesAtMostTheFirst256KBOfEachFileAndSaysSo)
{
    const struct {
        const char* name;
        std::size_t size;
        bool cut;
    } cases[] = {{"just the limit", 256 * 1024, false},
                 {"one byte more", 256 * 1024 + 1, true},
                 {"3 MB", 3 * 1024 * 1024, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        std::string text(c.size, 'a');
        // The last byte inside the limit is marked, so cutting one byte too early or too late
        // shows up.
        text[256 * 1024 - 1] = 'Z';   // the last byte attached
        const std::string source = f.file("big.asm", text);
        f.last_files("", "", source);
        const std::string report = build_system_report(f.store);
        const std::string head = "The last used ASM file: " + source + "\r\n";
        const std::size_t at = report.find(head);
        ASSERT_NE(at, std::string::npos);
        // Whatever is attached ends with an added CR LF.
        const std::string attached = text.substr(0, 256 * 1024) + "\r\n";
        EXPECT_EQ(report.compare(at + head.size(), attached.size(), attached), 0);
        // The note gives the file's full size. For the 3 MB case that is 3145728 bytes.
        const std::string note = "(Only the first 256 KB of this file's " + std::to_string(c.size)
                                 + " bytes are attached.)\r\n";
        // After the attached text comes the note, only when the file was cut, and then the closing
        // line of asterisks.
        EXPECT_EQ(report.substr(at + head.size() + attached.size()),
                  (c.cut ? note : std::string()) + std::string(60, '*') + "\r\n");
    }
}

TEST(BugReportFields, NeedANameAnAddressWithAtSignAndFullStopAndAText)
{
    const struct {
        const char* name;
        const char* email;
        const char* text;
        bool ok;
    } cases[] = {
        {"Ana", "ana@example.org", "It stops.", true},
        {"   ", "ana@example.org", "It stops.", true},   // blanks are not empty
        {"Ana", "ana.example@org", "It stops.", true},   // in any order
        {"", "ana@example.org", "It stops.", false},
        {"Ana", "ana.example.org", "It stops.", false},
        {"Ana", "ana@example", "It stops.", false},
        {"Ana", "ana@example.org", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.email + "|" + c.text);
        // The name and text only need to be non-empty; the address needs an @ and a full stop
        // anywhere in it.
        EXPECT_EQ(report_fields_ok(QString::fromUtf8(c.name), QString::fromUtf8(c.email),
                                   QString::fromUtf8(c.text)),
                  c.ok);
    }
}

TEST(BugReportMessage, EndsTheUsersTextWithExactlyFourLineBreaks)
{
    const QString report = QStringLiteral("REPORT\r\n");
    // The user's text, four CR LF pairs, a header line, then the report as given.
    const std::string tail = "\r\n\r\n\r\n\r\nReport supplement generated by system:\r\nREPORT\r\n";
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"It stops.\n\n\n", "It stops." + tail},   // an editor's line breaks
        {"It stops.\r\n\r\n\r\n", "It stops." + tail},
        {"Line one\nline two", "Line one\r\nline two" + tail},
        {"It stops.", "It stops." + tail},
    };
    // Trailing line breaks of either kind are dropped before exactly four are added, and an LF
    // inside the text becomes CR LF.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(report_message(QString::fromUtf8(c.text), report).toStdString(), c.expected);
    }
}

// The settings file is told apart from an attachment by identity, both looked at when the
// report is made: a file that took the number the settings file had when it was read
// (the settings file written anew since) is another file, and is attached.
TEST(SystemReport, AFileWithTheSettingsFilesFormerNumberIsAttached)
{
    corvantis_test::NumberReuseRows reuse;
    reuse.run("the settings file written anew", [&] {
        Folder f;
        const std::string main = f.path("main.asm");
        f.last_files({}, {}, main);
        const std::string settings = f.path("settings.ini");
        // Keeps the settings file's bytes so it can be written again under its name later.
        std::ifstream in(settings, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        in.close();
        // Records the settings file's inode before the file is removed.
        struct stat st {};
        ASSERT_EQ(::stat(settings.c_str(), &st), 0);
        std::filesystem::remove(settings);
        // Asks for a file in the folder that gets the removed file's inode, filled with plain
        // text. When the number does not come back, the body returns without checking.
        const corvantis_test::NumberReuse back = reuse.bring_back(
            f.dir.path(), st.st_ino,
            [](const auto& p) { std::ofstream(p, std::ios::binary) << "text\r\n"; });
        if (!back.came_back) return;
        // The file that took the old inode becomes main.asm. The settings file is then written
        // anew, so main.asm is a different file that merely holds the settings file's former
        // number, and it must be attached.
        std::filesystem::rename(back.made, main);
        std::ofstream(settings, std::ios::binary) << bytes;
        EXPECT_NE(build_system_report(f.store).find("The last used ASM file: " + main),
                  std::string::npos);
    });
    reuse.end();
}
