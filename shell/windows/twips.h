#pragma once

namespace shell {

// Window places and sizes are stored in twips, 15 to a pixel.
inline constexpr int twips_per_pixel = 15;

struct TwipPoint {
    int left = 0, top = 0;
};

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

}   // namespace shell
