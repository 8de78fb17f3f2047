#pragma once

// The menu items of the services' own windows by name (the help viewer's
// text and topic menus). The main-window items they join are in
// shell/command_ids.h.
namespace services::cmd {

inline constexpr char menucopy[] = "menucopy";
inline constexpr char menucopyrtf[] = "menucopyrtf";
inline constexpr char menucopyhtml[] = "menucopyhtml";
inline constexpr char menucopyhtmlbodyonly[] = "menucopyhtmlbodyonly";
inline constexpr char menuprint[] = "menuprint";
inline constexpr char menufontincrease[] = "menufontincrease";
inline constexpr char menufontdecrease[] = "menufontdecrease";
inline constexpr char menufontreset[] = "menufontreset";
inline constexpr char menualwaysontop[] = "menualwaysontop";
inline constexpr char menushowall[] = "menushowall";
inline constexpr char menuhideall[] = "menuhideall";

}   // namespace services::cmd
