#pragma once

// The menus and menu items of the debugging windows by name: the log viewer's
// File menu, the watch window's menus and the text viewer's two commands.
namespace debug::cmd {

inline constexpr char menu1[] = "menu1";
inline constexpr char menu2[] = "menu2";

// Simulation log viewer: File
inline constexpr char menuopen[] = "menuopen";
inline constexpr char menusave[] = "menusave";
inline constexpr char menuclose[] = "menuclose";

// Watch variables: Add, Variables, Options
inline constexpr char menuadd0[] = "menuadd0";
inline constexpr char menuadd[] = "menuadd";
inline constexpr char menuchange[] = "menuchange";
inline constexpr char menudelete[] = "menudelete";
inline constexpr char menuhex[] = "menuhex";
inline constexpr char menuconfirm[] = "menuconfirm";
inline constexpr char menutrack[] = "menutrack";
inline constexpr char menusortlocation[] = "menusortlocation";
inline constexpr char menusortname[] = "menusortname";
inline constexpr char menusortaddress[] = "menusortaddress";
inline constexpr char menusorttype[] = "menusorttype";

// Both the watch window and the text viewer
inline constexpr char menucopy[] = "menucopy";
// Text viewer
inline constexpr char menuprint[] = "menuprint";

}   // namespace debug::cmd
