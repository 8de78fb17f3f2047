#pragma once

#include "shell/windows/twips.h"

namespace shell {

struct PopupOwner {
    TwipRect outer;         // the owner window's frame
    int client_width = 0;   // its client area width
    bool visible = true;
};

// "Messages Mode", by the numbers the setting and the mode question use.
enum class PopupMode { centred_below = 1, docked = 2 };

// The mode a stored or typed number stands for: 2 docks, any other number hangs
// the notice below.
inline PopupMode popup_mode_of(int number)
{
    return number == 2 ? PopupMode::docked : PopupMode::centred_below;
}

struct PopupLayout {
    TwipRect window;
    TwipRect text;
    bool docked = false;   // light grey, inside the owner's corner
};

// Where the pop-up notice goes: docked inside the owner's bottom-right corner, or
// hung centred below the owner, and then moved wholly onto `screen` (the owner's),
// no wider than it. text_width and text_height are the measured message; scale is
// the dialog scale.
PopupLayout popup_layout(PopupMode mode, const PopupOwner& owner, int text_width, int text_height,
                         const TwipRect& screen, double scale);

// The widest message a pop-up on `screen` shows on one line, at the dialog scale.
int popup_text_width_limit(const TwipRect& screen, double scale);

}   // namespace shell
