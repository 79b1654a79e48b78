// The runner's own temporary directory: made at program start, private to
// the user, and removed (with the plain files in it) when the program ends.
#pragma once

#include <string>
#include <string_view>

// The path of the temporary directory, without a trailing separator; empty
// when none could be made.
const std::string& TempDir();
// The directory under which the temporary directory was made.
const std::string& TempBaseDir();

// Makes the temporary directory under the first base that works: $TMPDIR,
// $TMP or $TEMP, then /tmp, then the current directory. The name is
// "kv_ttt_" and a random number; a name that exists already is never
// reused. False when no base would take it. The directory is marked as
// this process's; directories of that name under the same base that were
// left by runs no longer alive are removed.
bool CreateTempDir();
// Deletes the plain files in the temporary directory, then the directory.
void DeleteTempDir();

// The temporary directory, "/a", a random number below 100000 and the
// extension, drawn again while a file of that name exists.
std::string UniqueTempFileName(std::string_view extension);
