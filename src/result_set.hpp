// Putting a set of result files in place together: all of them, or none.
#pragma once

#include <filesystem>
#include <initializer_list>

#include "result_file.hpp"

// Puts the temporary file of each of `files` (closed, and all in `folder`) in place of its
// result file, holding a lock on `folder` meanwhile, so that two runs into one folder never mix
// their results, and holding off interruption. Checks first that every result can be replaced.
// With `sync`, waits until the folder's new names are on the disk.
// Throws FileError when a result can't be replaced; every result file is then as it was, unless
// putting the old ones back failed too.
void placeTogether(std::initializer_list<ResultFile*> files, const std::filesystem::path& folder,
                   bool sync);
