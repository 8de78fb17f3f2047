#pragma once

namespace platform {

// Gives the free memory the C library keeps back to the system, once a window has let
// go of something large (an assembly): the next one would otherwise start above it,
// its freed blocks scattered where the new one cannot use them all.
void give_back_free_memory();

}   // namespace platform
