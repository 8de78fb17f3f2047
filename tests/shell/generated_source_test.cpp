#include "shell/files/generated_source.h"

#include "shell/files/file_access.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The names a command's plan asks about, keeps off and tells the windows of are the
// names an assembly writes: an output the plan leaves out would be written unasked.
// Each row assembles in an empty folder and compares what is there afterwards.
TEST(GeneratedSource, ThePlansOutputNamesAreWhatAnAssemblyWrites)
{
    struct Case {
        const char* what;
        const char* source;
        bool gen_hex;
        bool obj_copy;
        const char* copy_ext;
    };
    const Case cases[] = {
        {"listing and image", "prog.asm", false, false, "bin"},
        {"with the HEX file", "prog.asm", true, false, "bin"},
        {"with HEX file and copy", "prog.asm", true, true, "bin"},
        {"a copy of four letters", "prog.asm", false, true, "rom0"},
        {"an upper-case extension", "PROG.ASM", true, true, "bin"},
        {"a source without .asm", "prog.z80", true, false, "bin"},
        {"a name with two dots", "prog.v2.asm", true, true, "com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        {
            QFile f(folder + QString::fromLatin1(c.source));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("\tLD A,1\r\n\tHALT\r\n");
        }
        assembler::AssembleOptions options;
        options.gen_hex = c.gen_hex;
        options.obj_copy = c.obj_copy;
        options.obj_copy_ext = c.copy_ext;
        const QString base = shell::qt_path(assembler::output_base_name(c.source));
        QStringList planned = shell::assembler_output_paths({folder, base, options});

        int mode = assembler::quiet_mode;
        assembler::Assembly result;
        ASSERT_EQ(
            assembler::assemble_file(shell::byte_path(folder), c.source, mode, options, {}, result),
            0);
        QStringList written;
        for (const QString& n : QDir(folder).entryList(QDir::Files))
            if (n != QString::fromLatin1(c.source)) written << folder + n;
        planned.sort();
        written.sort();
        EXPECT_EQ(planned, written);
        QStringList reported;
        for (const auto& w : result.written) reported << shell::qt_path(w.path.string());
        reported.sort();
        EXPECT_EQ(reported, written);
    }
}

}   // namespace
