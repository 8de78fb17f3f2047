#pragma once

#include "platform/file_read.h"

// The bounds of the files the shell and the tools read, in bytes and, where the
// reader holds a table of lines, in lines; no Qt here, so any model may name them.
namespace shell {

using platform::FileBound;
// The program's own listings read back (the statement map, the watch list, the
// Breakpoints Manager): one of a program filling the whole memory is a few MB and well
// under a million lines. The Breakpoints Manager keeps a place for each line, more than
// a bare line end's byte; 32-byte lines up to the bytes are two million.
inline constexpr FileBound listing_bound{64 * 1024 * 1024, "a listing", "read", 4000000};
using platform::source_bound;
// A 64 KB image is about 180 KB of Intel HEX text in records of 16 bytes, and about
// 1.1 MB in records of one byte with a blank line after each.
inline constexpr FileBound program_file_bound{4 * 1024 * 1024, "a program file", "loaded"};

}   // namespace shell
