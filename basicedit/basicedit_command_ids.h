#pragma once

#include "editor/editor_command_ids.h"

// The names of the BASIC windows' own menus and menu items.
namespace basicedit::cmd {

inline constexpr char menuanothereditor[] = "menuanothereditor";
inline constexpr char menuassistant[] = "menuassistant";
inline constexpr char menuautoselectasm[] = "menuautoselectasm";
inline constexpr char menucompile[] = "menucompile";
inline constexpr char menucompileassemble[] = "menucompileassemble";
inline constexpr char menucompileload[] = "menucompileload";
inline constexpr char menucompileprogress[] = "menucompileprogress";
inline constexpr char menudefinition[] = "menudefinition";
inline constexpr char menuexplorerfont[] = "menuexplorerfont";
inline constexpr char menuexplorerwidth[] = "menuexplorerwidth";
inline constexpr char menufocus[] = "menufocus";
inline constexpr char menufocusmousemove[] = "menufocusmousemove";
inline constexpr char menuinitvariables[] = "menuinitvariables";
inline constexpr char menuinsertkeyword[] = "menuinsertkeyword";
inline constexpr char menuinstructions[] = "menuinstructions";
inline constexpr char menumanual[] = "menumanual";
inline constexpr char menuoptimizevariables[] = "menuoptimizevariables";
inline constexpr char menurunnext[] = "menurunnext";
inline constexpr char menushowbuttons[] = "menushowbuttons";
inline constexpr char menushowexplorer[] = "menushowexplorer";
inline constexpr char menushowhelppanel[] = "menushowhelppanel";
inline constexpr char menushowwarnings[] = "menushowwarnings";
inline constexpr char menuskipunused[] = "menuskipunused";
inline constexpr char menusortabc[] = "menusortabc";
inline constexpr char menusortloc[] = "menusortloc";
inline constexpr char menuuservariables[] = "menuuservariables";

// The compile buttons ("Compile", "Compile & A", "Compile & AL", "Assembler") and the
// warnings box over the editor's top right corner.
inline constexpr char cmd_text1[] = "cmd_text1";
inline constexpr char cmd_text2[] = "cmd_text2";
inline constexpr char cmd_text3[] = "cmd_text3";
inline constexpr char cmd_text4[] = "cmd_text4";
inline constexpr char cmd_text_warnings[] = "cmd_text_warnings";

// The shared ones, by the same short names.
using namespace ::editor::cmd;

}   // namespace basicedit::cmd
