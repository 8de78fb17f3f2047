/*
 * String constants give each menu and command of the disassembler window a fixed key. Being inline
 * constexpr, one definition serves every file that includes this header.
 */
#pragma once

// The disassembler window's menus and menu items by name.
namespace disasm::cmd {

inline constexpr char menu1[] = "menu1";
inline constexpr char menu2[] = "menu2";
inline constexpr char menu3[] = "menu3";
inline constexpr char menuopen[] = "menuopen";
inline constexpr char menusave[] = "menusave";
inline constexpr char menuprint[] = "menuprint";
inline constexpr char menudisassemble[] = "menudisassemble";
inline constexpr char menudisassemble2[] = "menudisassemble2";
inline constexpr char menuautoload[] = "menuautoload";
inline constexpr char menunoopcodes[] = "menunoopcodes";

}   // namespace disasm::cmd
