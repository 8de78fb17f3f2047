/*
 * Provides the object names of the shared editor menus and menu items as string constants. Each
 * value is spelled exactly as its identifier, so code and tests name an item without a literal of
 * their own. As inline constexpr arrays, each is one object per program however many files include
 * it, and can be used in constant expressions.
 */
#pragma once

// The names of the menus and menu items both editor windows share: the window,
// its commands, the shortcut captions and the tests reach them by these.
namespace editor::cmd {

inline constexpr char menu1[] = "menu1";
inline constexpr char menu2[] = "menu2";
inline constexpr char menu3[] = "menu3";
inline constexpr char menu4[] = "menu4";
inline constexpr char menu5[] = "menu5";
// Renaming a constant without its text, or the text without the constant, breaks the one-to-one
// match that every entry here keeps.
inline constexpr char menuautosave[] = "menuautosave";
inline constexpr char menubookmarks[] = "menubookmarks";
inline constexpr char menubreakpoints[] = "menubreakpoints";
inline constexpr char menuclearbookmarks[] = "menuclearbookmarks";
inline constexpr char menuclearbreakpoints[] = "menuclearbreakpoints";
inline constexpr char menucomment[] = "menucomment";
inline constexpr char menucopy[] = "menucopy";
inline constexpr char menucut[] = "menucut";
inline constexpr char menuenablebookmarks[] = "menuenablebookmarks";
inline constexpr char menuenablebreakpoints[] = "menuenablebreakpoints";
inline constexpr char menufind[] = "menufind";
inline constexpr char menufindnext[] = "menufindnext";
inline constexpr char menuformat[] = "menuformat";
inline constexpr char menumarksinfo[] = "menumarksinfo";
inline constexpr char menunew[] = "menunew";
inline constexpr char menunextbookmark[] = "menunextbookmark";
inline constexpr char menunextbreakpoint[] = "menunextbreakpoint";
inline constexpr char menuopen[] = "menuopen";
inline constexpr char menupaste[] = "menupaste";
inline constexpr char menuprevbookmark[] = "menuprevbookmark";
inline constexpr char menuprevbreakpoint[] = "menuprevbreakpoint";
inline constexpr char menuprint[] = "menuprint";
inline constexpr char menuredo[] = "menuredo";
inline constexpr char menureplace[] = "menureplace";
inline constexpr char menuresume4[] = "menuresume4";
inline constexpr char menuresume5[] = "menuresume5";
inline constexpr char menuresume6[] = "menuresume6";
inline constexpr char menusave[] = "menusave";
inline constexpr char menusaveas[] = "menusaveas";
inline constexpr char menusavemarks[] = "menusavemarks";
inline constexpr char menustart[] = "menustart";
inline constexpr char menustep[] = "menustep";
inline constexpr char menustop[] = "menustop";
inline constexpr char menutogglebookmark[] = "menutogglebookmark";
inline constexpr char menutogglebreakpoint[] = "menutogglebreakpoint";
inline constexpr char menuundo[] = "menuundo";

}   // namespace editor::cmd
