// The file functions of the language: binary files (file_bin_), text files
// with handles (file_text_) and the one implicit text file of older games
// (file_open_read and the others without a handle), files and directories,
// file searches and attributes, file names (filename_), and INI files
// (ini_).
//
// Every name a game gives goes through platform::ResolveGamePath, so "\"
// separates directories, drives are ignored and case does not matter when
// the exact name is missing. Failures are non-fatal run-time errors; the
// call then gives 0 or the empty string.
//
// - Binary and text files each have 32 slots, handles 1 to 32, the lowest
//   free one taken first. A failed open still takes its slot (the handle is
//   returned and must be closed).
// - In secure mode, names with a directory ("\" or "/") may not be written,
//   appended to, deleted, renamed, copied or made directories of; binary
//   files are never refused. INI files must always lie in the current
//   directory.
// - file_text_eof and file_eof of a file that is not open for reading give
//   1 after their message, so that a loop reading to the end always ends.
// - Reals are written with "." as the decimal mark.
// - An INI file is read whole when it is opened and written back, atomically,
//   after every change; one larger than kMaxIniFile is not read and not
//   changed.
#pragma once

#include <cstdint>

// Enters the file and INI functions into the function table.
void RegisterFileFunctions();

// Files stay open until the game closes them or the program ends; a
// restart keeps them. CloseGameFiles() closes every file, the search and
// the INI file at once.
void CloseGameFiles();

constexpr uint64_t kMaxIniFile = uint64_t{32} << 20;
