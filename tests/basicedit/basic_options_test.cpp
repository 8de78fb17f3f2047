/*
 * Tests the compiler option switches: reading stored values with read_compiler_options, flipping
 * one with toggle_compiler_option, and turning the values into the options compile_basic uses
 * through compile_options. The first test compiles one source with the defaults. Then, for each
 * option, it flips that option alone, recompiles and compares the written prog.asm text or the
 * warnings-box flag with the default run. Each case flips its option back afterwards, so every run
 * differs from the defaults by exactly one option. The second test shows that a stored value other
 * than one is kept as it is but reads as off.
 */
#include "basic/compiler.h"
#include "basicedit/basic_options.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace basicedit;

// The address comment of a variable in a generated text.
std::string address_line(const std::string& text, const std::string& quoted)
{
    // Returns the text from "The address of " plus the quoted name up to the next CR, or an empty
    // string when the phrase is absent. If no CR follows, find gives npos and substr takes the
    // rest of the text.
    const std::size_t at = text.find("The address of " + quoted);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\r', at) - at);
}

// Each compiler option, switched from the menu, changes what the next compilation
// gives: a source with an unused declaration, a used Short beside a busy Long and a
// declared array, so that every option has something to change.
TEST(BasicOptions, EachSwitchChangesTheNextCompilation)
{
    QTemporaryDir dir;
    platform::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    // The Long is poked twenty times and the Short once, so ordering by use differs from source
    // order, while "unused" is declared and never used.
    std::string source = "Dim s As Short\nDim l As Long\nDim unused As Integer\n";
    for (int i = 0; i < 20; ++i) source += "Poke l, 1\n";
    source += "Poke s, 1\n";
    // The trailing slash matters because prog.asm is later opened by appending its name to this
    // string.
    const std::string folder = dir.path().toStdString() + "/";
    struct Output {
        std::string text;
        bool warnings_box = false;
    };
    // A fresh CompilerState on each call means nothing from one compilation reaches the next; the
    // callback keeps the last visibility the compiler asked for.
    auto compile = [&](const CompilerOptionValues& values) {
        basic::CompilerState st;
        st.options = compile_options(values, store, folder, "4.0MHz");
        st.options.folder = platform::reach(folder, platform::LastPart::folder);
        bool box = false;
        st.host.show_warnings_box = [&box](bool visible) { box = visible; };
        std::string result;
        basic::compile_basic(st, "prog.bas", source, result);
        EXPECT_NE(result, "");
        QFile f(QString::fromStdString(folder + "prog.asm"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << folder << "prog.asm";
        return Output{f.readAll().toStdString(), box};
    };
    struct Case {
        const char* key;
        bool (*changed)(const Output& before, const Output& after);
    };
    // Each predicate compares the default run with the run where only that key was flipped.
    const Case cases[] = {
        {"Show Warnings",   // the same warnings, no longer shown
         [](const Output& b, const Output& a) { return b.warnings_box && !a.warnings_box; }},
        {"Do Not Compile Unused",
         [](const Output& b, const Output& a) {
             return b.text.find("NOT COMPILED") == std::string::npos
                    && a.text.find("; 3: 'NOT COMPILED: Dim unused As Integer")
                           != std::string::npos;
         }},
        {"Initialize Variables",
         [](const Output& b, const Output& a) { return a.text.size() > b.text.size(); }},
        {"Optimize Variables",
         [](const Output& b, const Output& a) {
             // Optimised, the busy Long sits nearest IX; in source order the Short does.
             return address_line(b.text, "'s'") != address_line(a.text, "'s'");
         }},
    };
    // On a fresh store this also writes each default, as the second test shows for Show Warnings.
    const CompilerOptionValues defaults = read_compiler_options(store);
    const Output before = compile(defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CompilerOptionValues values = defaults;
        const auto* item =
            std::find_if(compiler_option_items.begin(), compiler_option_items.end(),
                         [&](const CompilerOptionItem& i) { return std::string(i.key) == c.key; });
        // Stops only this case when the key is not in compiler_option_items.
        ASSERT_NE(item, compiler_option_items.end());
        const int now = toggle_compiler_option(values, *item, store);
        // The fallback of -1 makes the check fail if the toggle did not write the key at all.
        EXPECT_EQ(store.get_setting_long(c.key, -1), now);
        const Output after = compile(values);
        EXPECT_TRUE(c.changed(before, after));
        toggle_compiler_option(values, *item, store);   // back, for the next case
    }
}

TEST(BasicOptions, AStoredValueOtherThanOneIsKeptAndCountsAsOff)
{
    QTemporaryDir dir;
    platform::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    store.save_setting_long("Do Not Compile Unused", 7);
    CompilerOptionValues values = read_compiler_options(store);
    // The raw 7 is kept in stored, yet skip_unused and the menu check both treat it as off,
    // because only 1 counts as on.
    EXPECT_EQ(values.stored[1], 7);
    EXPECT_FALSE(values.skip_unused);
    EXPECT_FALSE(compiler_option_checked(values, compiler_option_items[1]));
    EXPECT_EQ(values.show_warnings, 1);   // its default, written
    EXPECT_EQ(store.get_setting_long("Show Warnings", -1), 1);
    EXPECT_FALSE(compile_options(values, store, "/", "4.0MHz").opt_skip_unused);
    // Flipping from any value that counts as off stores 1.
    EXPECT_EQ(toggle_compiler_option(values, compiler_option_items[1], store), 1);
}

}   // namespace
