#pragma once

#include "editor/editor_command_ids.h"

// The names of the assembler editors' own menus and menu items.
namespace asmedit::cmd {

inline constexpr char menuassemble[] = "menuassemble";
inline constexpr char menuassembleload[] = "menuassembleload";
inline constexpr char menuassfocus[] = "menuassfocus";
inline constexpr char menuassmarknext[] = "menuassmarknext";
inline constexpr char menuassmode[] = "menuassmode";
inline constexpr char menuasstracking[] = "menuasstracking";
inline constexpr char menufocus[] = "menufocus";
inline constexpr char menuformatoptions[] = "menuformatoptions";
inline constexpr char menuinteractive[] = "menuinteractive";
inline constexpr char menuobjcopy[] = "menuobjcopy";
inline constexpr char menuobjfill[] = "menuobjfill";
inline constexpr char menuoffset[] = "menuoffset";
inline constexpr char menuprintlisting[] = "menuprintlisting";
inline constexpr char menureload[] = "menureload";
inline constexpr char menusavehex[] = "menusavehex";
inline constexpr char menutasm[] = "menutasm";
inline constexpr char menutasmoptions[] = "menutasmoptions";
inline constexpr char menutasmpath[] = "menutasmpath";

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

}   // namespace asmedit::cmd
