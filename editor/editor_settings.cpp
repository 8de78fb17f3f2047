/*
 * Keeps the editor's stored settings in one table. Each row gives a setting's name, its default as
 * stored text and a pointer to the EditorSettings member it fills. Defaults, load and save all
 * walk this table, so a new setting needs only a row, and every value passes through text as the
 * store keeps it. Seven colour schemes, defined once, fill either the C pane colours or the
 * assembler ones. Two functions copy the settings into the pane settings each editor pane takes.
 */
#include "editor/editor_settings.h"

#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace editor {
namespace {

using S = EditorSettings;

// One row per setting, in the stored order. Exactly one of the three members is set.
struct Row {
    const char* name;
    const char* stored_default;
    // A pointer to member: s.*text reaches the field of whichever EditorSettings is given, so one
    // table serves every instance.
    std::string S::*text = nullptr;
    int S::*number = nullptr;
    bool S::*truth = nullptr;
};

Row text(const char* n, const char* d, std::string S::*m)
{
    return {n, d, m, nullptr, nullptr};
}
Row num(const char* n, const char* d, int S::*m)
{
    return {n, d, nullptr, m, nullptr};
}
Row flag(const char* n, const char* d, bool S::*m)
{
    return {n, d, nullptr, nullptr, m};
}

// The numeric colour defaults are rgb values, r + 256g + 65536b. The C ones equal scheme 1
// (16777215 is rgb(255,255,255) and 9830400 is rgb(0,0,150)). The assembler ones equal scheme 3
// (16384000 is rgb(0,0,250)).
const Row rows[] = {
    text("C Font Name New", "Lucida Console", &S::c_font_name),
    num("C Font Size", "10", &S::c_font_size),
    flag("C Coloring Enabled", "-1", &S::c_coloring),
    num("C Background Color", "16777215", &S::c_back_color),
    num("C Text Color", "0", &S::c_text_color),
    num("C Keyword Color", "9830400", &S::c_keyword_color),
    num("C Keyword User Color", "4210688", &S::c_user_keyword_color),
    num("C String Color", "150", &S::c_string_color),
    num("C Comment Color", "38400", &S::c_comment_color),
    num("C ASM Color", "9868800", &S::c_asm_color),
    num("C Error Color", "255", &S::c_error_color),
    num("C Line Numbers Background Color", "14483455", &S::c_linenum_back_color),
    num("C Line Numbers Text Color", "25680", &S::c_linenum_text_color),
    flag("C Line Numbers Enabled", "-1", &S::c_line_numbers),
    flag("C Auto Format Text Enabled", "-1", &S::c_auto_format),
    flag("C Auto Case Control Enabled", "-1", &S::c_auto_case),
    num("C Comment Space", "2", &S::c_comment_space),
    num("C Tab Size", "3", &S::c_tab_size),
    num("C Procedure Separator Width", "50", &S::c_separator_width),
    num("C Scroll Wheel Step", "5", &S::c_wheel_step),
    num("C Undo Levels Number", "20", &S::c_undo_levels),
    text("A Font Name New", "Lucida Console", &S::a_font_name),
    num("A Font Size", "10", &S::a_font_size),
    flag("A Coloring Enabled", "-1", &S::a_coloring),
    num("A Background Color", "16777215", &S::a_back_color),
    num("A Text Color", "0", &S::a_text_color),
    num("A Keyword Color", "16384000", &S::a_keyword_color),
    num("A Comment Color", "32768", &S::a_comment_color),
    num("A Error Color", "255", &S::a_error_color),
    num("A Line Numbers Background Color", "15790320", &S::a_linenum_back_color),
    num("A Line Numbers Text Color", "8421504", &S::a_linenum_text_color),
    flag("A Line Numbers Enabled", "-1", &S::a_line_numbers),
    num("A Tab Size", "8", &S::a_tab_size),
    num("A Scroll Wheel Step", "10", &S::a_wheel_step),
    num("A Undo Levels Number", "10", &S::a_undo_levels),
};

// Text members take the string unchanged. Number and flag members take its leading number rounded
// to an int, and a flag is on when that number is nonzero.
void set_from_text(S& s, const Row& r, const std::string& t)
{
    if (r.text) {
        s.*r.text = t;
        return;
    }
    const int v = platform::rounded_int(platform::leading_number(t));
    if (r.number) s.*r.number = v;
    else s.*r.truth = v != 0;
}

constexpr int rgb(int r, int g, int b)
{
    // Red sits in the low byte and blue in the high one: rgb(255, 0, 0) is 255, and rgb(0, 150, 0)
    // is 38400.
    return r + 256 * g + 65536 * b;
}

// Background, text, keyword, user keyword, string, comment, ASM, error,
// line-numbers background, line-numbers text.
constexpr int c_schemes[7][10] = {
    {rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 150), rgb(0, 64, 64), rgb(150, 0, 0),
     rgb(0, 150, 0), rgb(0, 150, 150), rgb(255, 0, 0), rgb(255, 255, 220), rgb(80, 100, 0)},
    {rgb(255, 255, 223), rgb(0, 0, 0), rgb(0, 102, 102), rgb(64, 96, 64), rgb(255, 208, 0),
     rgb(0, 170, 170), rgb(146, 75, 114), rgb(255, 0, 0), rgb(255, 255, 215), rgb(128, 128, 128)},
    {rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 250), rgb(64, 96, 64), rgb(128, 0, 0),
     rgb(0, 128, 0), rgb(0, 0, 128), rgb(255, 0, 0), rgb(240, 240, 240), rgb(128, 128, 128)},
    {rgb(255, 255, 255), rgb(0, 0, 160), rgb(0, 128, 0), rgb(64, 96, 64), rgb(255, 0, 0),
     rgb(255, 128, 0), rgb(146, 75, 114), rgb(255, 0, 0), rgb(240, 240, 240), rgb(0, 0, 0)},
    {rgb(0, 0, 0), rgb(0, 128, 192), rgb(204, 204, 0), rgb(64, 96, 64), rgb(255, 255, 250),
     rgb(128, 128, 128), rgb(255, 255, 250), rgb(255, 0, 0), rgb(0, 0, 94), rgb(128, 128, 250)},
    {rgb(217, 234, 250), rgb(0, 0, 0), rgb(0, 0, 128), rgb(64, 96, 64), rgb(100, 100, 100),
     rgb(0, 100, 0), rgb(146, 75, 114), rgb(255, 0, 0), rgb(0, 64, 128), rgb(255, 255, 128)},
    {rgb(255, 255, 255), rgb(128, 128, 192), rgb(0, 0, 128), rgb(64, 96, 64), rgb(255, 128, 0),
     rgb(0, 128, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(232, 232, 232), rgb(111, 111, 111)},
};

}   // namespace

// The schemes named after other products carry names of their own, same colours.
const std::array<const char*, 7> c_scheme_names = {
    "Quillmarn (Default)", "Ivory",      "Classic",    "Green Keywords",
    "Black Style",         "Blue Style", "White Style"};
// These are the same seven schemes for the assembler panes. Here the default mark sits on the
// third, matching the assembler defaults in the table.
const std::array<const char*, 7> a_scheme_names = {
    "Quillmarn",   "Ivory",      "Classic (Default)", "Green Keywords",
    "Black Style", "Blue Style", "White Style"};

void editor_settings_defaults(EditorSettings& s)
{
    // Defaults go through the same parsing as stored text, so "-1" becomes true just as it does
    // when loaded.
    for (const Row& r : rows) set_from_text(s, r, r.stored_default);
}

void editor_settings_load(EditorSettings& s, const platform::SettingsStore& store)
{
    // A setting missing from the store takes its stored default, parsed the same way.
    for (const Row& r : rows) set_from_text(s, r, store.get_setting(r.name, r.stored_default));
}

void editor_settings_save(const EditorSettings& s, const platform::SettingsStore& store)
{
    // Numbers are written as decimal text and flags as "-1" or "0", the forms set_from_text reads
    // back.
    for (const Row& r : rows) {
        if (r.text) store.save_setting(r.name, s.*r.text);
        else if (r.number) store.save_setting(r.name, std::to_string(s.*r.number));
        else store.save_setting(r.name, s.*r.truth ? "-1" : "0");
    }
}

void editor_scheme_c(EditorSettings& s, int n)
{
    // A number outside 1 to 7 leaves the settings unchanged.
    if (n < 1 || n > 7) return;
    const int* c = c_schemes[n - 1];
    s.c_back_color = c[0];
    s.c_text_color = c[1];
    s.c_keyword_color = c[2];
    s.c_user_keyword_color = c[3];
    s.c_string_color = c[4];
    s.c_comment_color = c[5];
    s.c_asm_color = c[6];
    s.c_error_color = c[7];
    s.c_linenum_back_color = c[8];
    s.c_linenum_text_color = c[9];
}

void editor_scheme_a(EditorSettings& s, int n)
{
    if (n < 1 || n > 7) return;
    // The assembler panes share the C table but use only the background, text, keyword, comment,
    // error and two line-number columns. The user keyword, string and ASM columns are not read
    // here.
    const int* c = c_schemes[n - 1];
    s.a_back_color = c[0];
    s.a_text_color = c[1];
    s.a_keyword_color = c[2];
    // Scheme 1 of the assembler panes has a comment colour of its own.
    s.a_comment_color = n == 1 ? rgb(0, 64, 64) : c[5];
    s.a_error_color = c[7];
    s.a_linenum_back_color = c[8];
    s.a_linenum_text_color = c[9];
}

platform::EditorPaneSettings a_pane_settings(const EditorSettings& s)
{
    platform::EditorPaneSettings p;
    p.font_name = platform::latin1(s.a_font_name);
    p.font_size = s.a_font_size;
    p.coloring_enabled = s.a_coloring;
    p.background_color = s.a_back_color;
    p.text_color = s.a_text_color;
    p.keyword_color = s.a_keyword_color;
    p.comment_color = s.a_comment_color;
    p.error_color = s.a_error_color;
    p.line_numbers_background_color = s.a_linenum_back_color;
    p.line_numbers_text_color = s.a_linenum_text_color;
    p.line_numbers_enabled = s.a_line_numbers;
    p.tab_size = s.a_tab_size;
    p.scroll_wheel_step = s.a_wheel_step;
    p.undo_levels = s.a_undo_levels;
    return p;
}

platform::EditorPaneSettings c_pane_settings(const EditorSettings& s)
{
    // The C pane also carries the user keyword, string and ASM colours and the auto case and auto
    // format switches, which a_pane_settings does not set. Comment space and separator width are
    // not copied into either pane.
    platform::EditorPaneSettings p;
    p.font_name = platform::latin1(s.c_font_name);
    p.font_size = s.c_font_size;
    p.coloring_enabled = s.c_coloring;
    p.background_color = s.c_back_color;
    p.text_color = s.c_text_color;
    p.keyword_color = s.c_keyword_color;
    p.keyword_user_color = s.c_user_keyword_color;
    p.string_color = s.c_string_color;
    p.comment_color = s.c_comment_color;
    p.asm_color = s.c_asm_color;
    p.error_color = s.c_error_color;
    p.line_numbers_background_color = s.c_linenum_back_color;
    p.line_numbers_text_color = s.c_linenum_text_color;
    p.line_numbers_enabled = s.c_line_numbers;
    p.tab_size = s.c_tab_size;
    p.scroll_wheel_step = s.c_wheel_step;
    p.undo_levels = s.c_undo_levels;
    p.auto_case = s.c_auto_case;
    p.auto_format = s.c_auto_format;
    return p;
}

}   // namespace editor
