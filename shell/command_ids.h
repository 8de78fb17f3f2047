#pragma once

// The main window's menus and menu items by name. Every subsystem that joins
// an item of the main window (a Tools window, an Options or Help dialog) and
// every test that drives one names it here, so a misspelt name fails to compile.
namespace shell::cmd {

// File
inline constexpr char menu1[] = "menu1";
inline constexpr char menuclear[] = "menuclear";
inline constexpr char menuload[] = "menuload";
inline constexpr char menureload[] = "menureload";
inline constexpr char menusave[] = "menusave";

// Simulation
inline constexpr char menusim[] = "menusim";
inline constexpr char menustart[] = "menustart";
inline constexpr char menustep[] = "menustep";
inline constexpr char menustop[] = "menustop";
inline constexpr char menustep4[] = "menustep4";
// The menu bar's own items, shown while stepping
inline constexpr char menustep2[] = "menustep2";
inline constexpr char menustep3[] = "menustep3";

// Rate, one item per rate in the order of `SimRate`
inline constexpr char menurate[] = "menurate";
inline constexpr char menuspeed1[] = "menuspeed1";
inline constexpr char menuspeed2[] = "menuspeed2";
inline constexpr char menuspeed3[] = "menuspeed3";
inline constexpr char menuspeed4[] = "menuspeed4";
inline constexpr char menuspeed5[] = "menuspeed5";
inline constexpr char menuspeed6[] = "menuspeed6";
inline constexpr const char* rate_items[] = {menuspeed1, menuspeed2, menuspeed3,
                                             menuspeed4, menuspeed5, menuspeed6};

// Tools: each item shows once its subsystem has joined its window
inline constexpr char menu4[] = "menu4";
inline constexpr char menueditor[] = "menueditor";
inline constexpr char menudisassembler[] = "menudisassembler";
inline constexpr char menuperipheral[] = "menuperipheral";
inline constexpr char menuio[] = "menuio";
inline constexpr char menueditor2[] = "menueditor2";
inline constexpr char menueditor3[] = "menueditor3";
inline constexpr char menuassembler[] = "menuassembler";
inline constexpr char menubreak[] = "menubreak";
inline constexpr char menucompiler[] = "menucompiler";
inline constexpr char menuieee754[] = "menuieee754";
inline constexpr char menulogviewer[] = "menulogviewer";
inline constexpr char menuinteractive[] = "menuinteractive";
inline constexpr char menuwatch[] = "menuwatch";
inline constexpr char menuexternal[] = "menuexternal";

// Options: commands and the dialogs other subsystems bring
inline constexpr char menuoptions[] = "menuoptions";
inline constexpr char menuresize[] = "menuresize";
inline constexpr char menushortcuts[] = "menushortcuts";
inline constexpr char menuconfirmframes[] = "menuconfirmframes";
inline constexpr char menuautostart[] = "menuautostart";
inline constexpr char menuclock[] = "menuclock";
inline constexpr char menuaddress[] = "menuaddress";
inline constexpr char menuoffset[] = "menuoffset";
inline constexpr char menuarrange[] = "menuarrange";
inline constexpr char menuultimaterefresh[] = "menuultimaterefresh";
inline constexpr char menunextbasicsimrate[] = "menunextbasicsimrate";
inline constexpr char menueditorsetup[] = "menueditorsetup";
inline constexpr char menucolors[] = "menucolors";
inline constexpr char menumainfont[] = "menumainfont";
inline constexpr char menuregistry[] = "menuregistry";

// Options: the on/off switches
inline constexpr char menuenablelogging[] = "menuenablelogging";
inline constexpr char menuhaltstopssimulation[] = "menuhaltstopssimulation";
inline constexpr char menuffpowerondefaults[] = "menuffpowerondefaults";
inline constexpr char menurefreshmemoryeditor[] = "menurefreshmemoryeditor";
inline constexpr char menuascii[] = "menuascii";
inline constexpr char menurefreshbreakpointsmanager[] = "menurefreshbreakpointsmanager";
inline constexpr char menusavepositions[] = "menusavepositions";
inline constexpr char menuontop[] = "menuontop";
inline constexpr char menuconfirm[] = "menuconfirm";
inline constexpr char menuunofficial[] = "menuunofficial";
inline constexpr char menuinprompt[] = "menuinprompt";
inline constexpr char menuinlog[] = "menuinlog";
inline constexpr char menutracking[] = "menutracking";

// Help
inline constexpr char menuhelp[] = "menuhelp";
inline constexpr char menuhelptopics[] = "menuhelptopics";
inline constexpr char menubasiccompilerreferencemanual[] = "menubasiccompilerreferencemanual";
inline constexpr char menuexternalmodulesmanual[] = "menuexternalmodulesmanual";
inline constexpr char menutips[] = "menutips";
inline constexpr char menuupdates[] = "menuupdates";
inline constexpr char menubugreport[] = "menubugreport";
inline constexpr char menuabout[] = "menuabout";

// The developer panel, opened by its key combination rather than a menu
inline constexpr char cmd_quillmarn_panel[] = "cmd_quillmarn_panel";

}   // namespace shell::cmd
