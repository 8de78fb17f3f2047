// What an assembly writes beside its source, from the assembler editor and from the
// BASIC compiler window, against the sources in the same folder.
#include "tests/editor/windows/every_editor.h"

#include "asmedit/source_commands.h"
#include "basicedit/basic_source_rules.h"

#include <QRegularExpression>
#include <set>

namespace {

using namespace every_editor_test;

// The extensions the editors' file choosers offer: "*.bas" and the like, not "*.*".
std::set<QString> source_extensions_offered()
{
    std::set<QString> found;
    for (const editor::SourceFileKind* k :
         {&asmedit::assembler_source_kind, &basicedit::basic_source_kind}) {
        const QRegularExpression pattern(QStringLiteral("\\*\\.([a-z0-9]+)"));
        for (const QRegularExpressionMatch& m :
             pattern.globalMatch(QString::fromLatin1(k->file_filter)))
            found.insert(m.captured(1));
        found.insert(QString::fromLatin1(k->extension).mid(1));
    }
    return found;
}

struct EveryOutput : EveryEditor {
    const QByteArray basic_source = "Dim i As Integer\r\ni = 5\r\nEnd\r\n";
    const QByteArray asm_source = "\tLD A,1\r\n\tHALT\r\n";
    QString c_bas = folder + QStringLiteral("c.bas");
    QString c_asm = folder + QStringLiteral("c.asm");

    // The prompt of "Generate OBJ File Copy (Set Extension)" answered with `ext`;
    // true when it took the extension.
    bool prompt_takes(editor::SourceFileWindow& assembler, const QString& ext)
    {
        QAction* item = assembler.action(QString::fromLatin1(asmedit::cmd::menuobjcopy));
        if (item->isChecked()) item->trigger();   // switched off first: no prompt then
        dialogs.script_inputs({{ext}});
        item->trigger();
        return item->isChecked();
    }
    // A folder of c.bas and c.asm, each open in its window, and nothing else of c.
    void fresh_folder(editor::SourceFileWindow& assembler, editor::SourceFileWindow& basic)
    {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("c.*")}, QDir::Files))
            QFile::remove(folder + name);
        write(QStringLiteral("c.bas"), basic_source);
        write(QStringLiteral("c.asm"), asm_source);
        open_file(assembler, c_asm);
        open_file(basic, c_bas);
    }
};

// With the OBJ copy's extension "bas", Compile & Assemble deleted c.bas before the
// assembly and wrote the image under its name; the assembler's Assemble did the same
// to a c.bas beside c.asm. No extension of a source the editors open is taken, at
// the prompt or from the settings, and the copy never replaces a file an editor holds.
TEST_F(EveryOutput, NoAssemblyDeletesOrReplacesASourceOrAFileAnEditorHolds)
{
    // The commands save the sources first: without a marks line they keep their bytes.
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    store.save_setting_long("Compiler Save Bookmarks And Breakpoints", 0);
    auto* assembler = open_editor(Form::assembler_editor);
    auto* basic = open_editor(Form::basic_editor);
    auto* second = open_editor(Form::basic_editor_2);
    ASSERT_TRUE(assembler && basic && second);
    store.save_setting("Generate HEX File Also", "OFF");

    // What Compile writes for c.bas, to tell the compiled source from anything else.
    fresh_folder(*assembler, *basic);
    command(*basic, basicedit::cmd::menucompile);
    const QByteArray compiled = read(c_asm);
    ASSERT_TRUE(compiled.contains("; User code start")) << compiled.constData();

    struct Case {
        QString ext;
        bool taken;            // the prompt takes it, and the copy may be made
        bool held_by_editor;   // c.<ext> is open in the second BASIC editor
    };
    std::vector<Case> cases{{QStringLiteral("bas"), false, false}};
    for (const QString& e : source_extensions_offered())
        if (e != QStringLiteral("bas")) cases.push_back({e, false, false});
    cases.push_back({QStringLiteral("bin"), true, false});
    cases.push_back({QStringLiteral("txt"), true, true});

    struct Command {
        const char* what;
        editor::SourceFileWindow* window;
        const char* item;
    };
    const Command commands[] = {{"Assemble", assembler, asmedit::cmd::menuassemble},
                                {"Compile & Assemble", basic, basicedit::cmd::menucompileassemble}};

    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext.toStdString());
        EXPECT_EQ(prompt_takes(*assembler, k.ext), k.taken);
        if (!k.taken) {
            EXPECT_EQ(dialogs.popups().back(), QStringLiteral("Incorrect file extension entered '")
                                                   + k.ext + QStringLiteral("'."));
        }
        // Stored as an older settings file or a hand may hold it.
        store.save_setting_long("Generate OBJ File Copy", 1);
        store.save_setting("Generate OBJ File Copy Extension", k.ext.toStdString());
        for (const Command& c : commands) {
            SCOPED_TRACE(c.what);
            fresh_folder(*assembler, *basic);
            const QString copy = folder + QStringLiteral("c.") + k.ext;
            const QByteArray held_bytes = "someone's notes\r\n";
            if (k.held_by_editor)
                open_file(*second, write(QStringLiteral("c.") + k.ext, held_bytes));
            dialogs.clear_shown();
            command(*c.window, c.item);

            const bool basic_command = c.window == basic;
            EXPECT_EQ(read(c_bas), basic_source);
            EXPECT_EQ(read(c_asm), basic_command ? compiled : asm_source);
            const QByteArray obj = read(folder + QStringLiteral("c.obj"));
            ASSERT_FALSE(obj.startsWith("<missing"));
            if (k.held_by_editor) {
                EXPECT_EQ(read(copy), held_bytes);
                EXPECT_EQ(dialogs.messages().filter(QStringLiteral("OBJ file copy")).size(), 1);
            } else if (k.taken) {
                EXPECT_EQ(read(copy), obj);
            }
        }
    }
}

}   // namespace
