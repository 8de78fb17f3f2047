#pragma once

namespace platform {

// Sets once, at the start, how the C library keeps the memory the program frees: freed
// blocks of up to 32 MB stay with the process for the next use instead of going back
// to the system at every free, so a command or a bench that assembles again reuses the
// pages of the last run instead of faulting them in anew. The program's main() and
// every bench call it, so that a bench measures what the program does. Where the
// program decides that memory goes back (a window's F7 and close), give_back_free_memory
// says so.
void keep_freed_memory();

// Gives the free memory the C library keeps back to the system, once a window has let
// go of something large (an assembly): the next one would otherwise start above it,
// its freed blocks scattered where the new one cannot use them all.
void give_back_free_memory();

}   // namespace platform
