/*
 * Defines the assembler editor's own menu and item names as string constants in asmedit::cmd, and
 * pulls in the shared editor names, so code here can write cmd::menu2 or cmd::menureload the same
 * way.
 */
#pragma once

#include "editor/editor_command_ids.h"

// The names of the assembler editors' own menus and menu items.
namespace asmedit::cmd {

// Each value is the name an item is registered under with add_action and later looked up by with
// action(), so both places must use the same constant.
inline constexpr char menuassemble[] = "menuassemble";
inline constexpr char menuassembleload[] = "menuassembleload";
inline constexpr char menuassfocus[] = "menuassfocus";
inline constexpr char menuassmarknext[] = "menuassmarknext";
inline constexpr char menuassmode[] = "menuassmode";
inline constexpr char menuasstracking[] = "menuasstracking";
inline constexpr char menufocus[] = "menufocus";
inline constexpr char menuformatoptions[] = "menuformatoptions";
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
using namespace ::editor::cmd;

}   // namespace asmedit::cmd
