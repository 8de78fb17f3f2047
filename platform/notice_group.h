#pragma once

#include <cstdint>

namespace platform {

// The notices one load gives (its completion or failure, the files it passed over, the
// report of the command that ran it): shown in turn, each for the pop-up's whole time.
// Loads are numbered as they begin; a notice of a later load replaces what an earlier
// load's notices still show or have waiting, and one of an earlier load that comes
// after a later load's is not shown. Load 0 is no load: a window's own notice that
// waits for the one showing rather than cut it short, and that no load replaces.
struct NoticeGroup {
    std::uint64_t load = 0;
    bool operator==(const NoticeGroup&) const = default;
};

}   // namespace platform
