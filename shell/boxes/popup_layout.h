#pragma once

#include "shell/windows/twips.h"

namespace shell {

struct PopupOwner {
    TwipRect outer;         // the owner window's frame
    int client_width = 0;   // its client area width
    bool visible = true;
};

struct PopupLayout {
    TwipRect window;
    TwipRect text;
    bool docked = false;   // mode 2: light grey, inside the owner's corner
};

// Where the pop-up notice goes: mode 2 docks it inside the owner's bottom-right
// corner, any other mode hangs it centred below the owner. text_width and
// text_height are the measured message; scale is the dialog scale.
PopupLayout popup_layout(int mode, const PopupOwner& owner, int text_width, int text_height,
                         int screen_height, double scale);

}   // namespace shell
