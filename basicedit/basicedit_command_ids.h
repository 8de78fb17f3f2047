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
inline constexpr char menucompiler[] = "menucompiler";
inline constexpr char menudefinition[] = "menudefinition";
inline constexpr char menuexplorerfont[] = "menuexplorerfont";
inline constexpr char menuexplorerwidth[] = "menuexplorerwidth";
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
inline constexpr char menutracking[] = "menutracking";
inline constexpr char menuuservariables[] = "menuuservariables";

// The shared ones, by the same short names.
using ::editor::cmd::menu1;
using ::editor::cmd::menu2;
using ::editor::cmd::menu3;
using ::editor::cmd::menu4;
using ::editor::cmd::menu5;
using ::editor::cmd::menuassembler;
using ::editor::cmd::menuautosave;
using ::editor::cmd::menubookmarks;
using ::editor::cmd::menubreakpoints;
using ::editor::cmd::menuclearbookmarks;
using ::editor::cmd::menuclearbreakpoints;
using ::editor::cmd::menucomment;
using ::editor::cmd::menucopy;
using ::editor::cmd::menucut;
using ::editor::cmd::menueditorsetup;
using ::editor::cmd::menuenablebookmarks;
using ::editor::cmd::menuenablebreakpoints;
using ::editor::cmd::menufind;
using ::editor::cmd::menufindnext;
using ::editor::cmd::menuformat;
using ::editor::cmd::menumarksinfo;
using ::editor::cmd::menunew;
using ::editor::cmd::menunextbookmark;
using ::editor::cmd::menunextbreakpoint;
using ::editor::cmd::menuopen;
using ::editor::cmd::menupaste;
using ::editor::cmd::menuprevbookmark;
using ::editor::cmd::menuprevbreakpoint;
using ::editor::cmd::menuprint;
using ::editor::cmd::menuredo;
using ::editor::cmd::menureplace;
using ::editor::cmd::menuresume4;
using ::editor::cmd::menuresume5;
using ::editor::cmd::menuresume6;
using ::editor::cmd::menusave;
using ::editor::cmd::menusaveas;
using ::editor::cmd::menusavemarks;
using ::editor::cmd::menustart;
using ::editor::cmd::menustep;
using ::editor::cmd::menustop;
using ::editor::cmd::menutogglebookmark;
using ::editor::cmd::menutogglebreakpoint;
using ::editor::cmd::menuundo;

}   // namespace basicedit::cmd
