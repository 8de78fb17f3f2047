#pragma once

#include <cstdint>
#include <functional>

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

// Run when the pop-up shows a notice. A notice told once is remembered as told here,
// when the user has seen it, never when it is queued: one a later load replaced before
// it showed is told again.
using NoticeSeen = std::function<void()>;

}   // namespace platform
