#include "shell/boxes/popup_layout.h"

#include <cmath>

namespace shell {

namespace {
int rounded(double v)
{
    return static_cast<int>(std::lround(v));
}
}   // namespace

PopupLayout popup_layout(PopupMode mode, const PopupOwner& owner, int text_width, int text_height,
                         int screen_height, double scale)
{
    const int w = rounded(text_width + 300 * scale);
    const int h = rounded(text_height + 60 * scale);
    PopupLayout p;
    p.docked = mode == PopupMode::docked;
    const TwipRect& o = owner.outer;
    p.window.width = o.width >= w + 2000 ? w + 2000 : w + 1000;
    p.text.height = h;
    if (p.docked) {
        const int b = owner.visible ? rounded((o.width - owner.client_width) / 2.0) : 0;
        p.text.left = p.text.top = rounded(30 * scale);
        p.window.height = h + rounded(60 * scale);
        p.window.top = o.top + o.height - b - p.window.height;
        p.window.left = o.left + o.width - p.window.width - b;
        p.text.width = p.window.width - rounded(60 * scale);
    } else {
        p.text.left = p.text.top = rounded(60 * scale);
        p.window.height = h + rounded(120 * scale);
        p.window.top = o.top + o.height;
        p.window.left = o.left + o.width / 2 - p.window.width / 2;
        p.text.width = p.window.width - rounded(120 * scale);
        if (p.window.top + p.window.height > 0.95 * screen_height)
            p.window.top = o.top + o.height - p.window.height;
    }
    return p;
}

}   // namespace shell
