// File names as games take them apart, and the file searches and
// attributes of the file functions.
//
// Both "\" and "/" separate directories, ":" ends a drive. This machine has
// no drives: its own paths ("/home/me/game/a.txt") have the empty drive,
// while a Windows name keeps its drive ("C:", or "\\server\share" for a
// network name), which the file functions then ignore.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The part after the last separator or ":".
std::string FileNameName(std::string_view name);
// Everything up to and including the last separator or ":".
std::string FileNamePath(std::string_view name);
// The path without its trailing separator, unless that follows a drive,
// another separator or nothing ("C:\", "/").
std::string FileNameDir(std::string_view name);
std::string FileNameDrive(std::string_view name);
// From the last "." of the name part on, the dot included; empty without.
std::string FileNameExt(std::string_view name);
// The name with its extension replaced by `ext` (which brings its dot).
std::string FileNameChangeExt(std::string_view name, std::string_view ext);

// The attribute bits of the fa_ constants.
enum : int32_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSysFile = 4,
  kAttrVolumeId = 8,
  kAttrDirectory = 16,
  kAttrArchive = 32,
};
// The attributes of a native path, as this machine has them: read-only when
// the user may not write it, hidden when its name starts with ".", a
// directory, a system file when it is neither a directory nor a plain file
// (a device, a pipe, a socket), archive for every plain file. -1 when the
// path does not exist.
int32_t FileAttributes(const std::string& path);

// The names (without directory) that a search for the game's `mask` finds,
// sorted ignoring case: plain files always, hidden ones, directories and
// system files only when `attr` asks for them. A mask without wildcards
// names one file. The directory part of the mask is resolved as the game's
// names are.
std::vector<std::string> FindFiles(std::string_view mask, int32_t attr);
