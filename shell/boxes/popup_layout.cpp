/*
 * Computes where the pop-up notice and its text field go, in twips, from the measured text size,
 * the owner's frame and the screen's available area, and the caller converts that to pixels. The
 * window is the text plus its margins, widened by 2000 or 1000 twips. The screen clamp at the end
 * can move either placement.
 */
#include "shell/boxes/popup_layout.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {
int rounded(double v)
{
    return static_cast<int>(std::lround(v));
}
}   // namespace

int popup_text_width_limit(const TwipRect& screen, double scale)
{
    // The narrow pop-up is the text, its margin and 1000 twips: that much fits.
    return std::max(0, screen.width - 1000 - rounded(300 * scale));
}

PopupLayout popup_layout(PopupMode mode, const PopupOwner& owner, int text_width, int text_height,
                         const TwipRect& screen, double scale)
{
    const int w = rounded(text_width + 300 * scale);
    const int h = rounded(text_height + 60 * scale);
    PopupLayout p;
    p.docked = mode == PopupMode::docked;
    const TwipRect& o = owner.outer;
    // At scale 1, text 3000 twips wide gives w = 3300: an owner 5300 or wider gets a 5300-wide
    // notice, a narrower one 4300.
    p.window.width = o.width >= w + 2000 ? w + 2000 : w + 1000;
    p.text.height = h;
    if (p.docked) {
        // b is half the owner's frame width beyond its client width, its side border; the docked
        // notice sits that far inside the right and bottom edges.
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
        // A notice whose bottom would pass 95% of the screen's height is moved up to overlap the
        // owner's bottom edge instead.
        if (p.window.top + p.window.height > screen.top + 0.95 * screen.height)
            p.window.top = o.top + o.height - p.window.height;
    }
    // An owner partly off the screen, or a message wider than it, would put the notice
    // where it cannot be read whole.
    if (screen.width > 0 && screen.height > 0) {
        const int margins = p.window.width - p.text.width;
        p.window.width = std::min(p.window.width, screen.width);
        p.text.width = std::max(0, p.window.width - margins);
        p.window.left =
            std::clamp(p.window.left, screen.left, screen.left + screen.width - p.window.width);
        p.window.top =
            std::clamp(p.window.top, screen.top,
                       std::max(screen.top, screen.top + screen.height - p.window.height));
    }
    return p;
}

}   // namespace shell
