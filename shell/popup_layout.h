#pragma once

namespace shell {

// A rectangle in twips (15 to a pixel), as the window places are stored.
struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

inline constexpr int twips_per_pixel = 15;

struct PopupOwner {
    TwipRect outer;          // the owner window's frame
    int client_width = 0;    // its client area width
    bool visible = true;
};

struct PopupLayout {
    TwipRect window;
    TwipRect text;
    bool docked = false;     // mode 2: light grey, inside the owner's corner
};

// Where the pop-up notice goes: mode 2 docks it inside the owner's bottom-right
// corner, any other mode hangs it centred below the owner. text_width and
// text_height are the measured message; scale is the dialog scale.
PopupLayout popup_layout(int mode, const PopupOwner& owner, int text_width, int text_height,
                         int screen_height, double scale);

}  // namespace shell
