// Putting a set of result files in place together: all of them, or none.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string_view>

#include "platform.hpp"
#include "result_file.hpp"

// Puts the temporary file of each of `files` (closed, and all made in `folder`) in place of its
// result file, holding a lock on `folder` meanwhile, so that two runs into one folder never mix
// their results, and holding off interruption. Waits up to platform::FolderLock::kPatience for
// the lock, saying so on `*notices` after a second, unless `notices` is null. Checks first that
// every result can be replaced. With `sync`, waits until the folder's new names are on the disk.
// Marks the folder (placementMark()) from the moment all are in place until the old results'
// second names are gone, for recoverInterruptedRuns() should the run be killed in between; a
// second name that can't be removed yet (on Windows: held open by another program) stays, with
// the mark, for the next run to remove.
// Throws FileError when the lock can't be had or a result can't be replaced; every result file is
// then as it was, unless putting the old ones back failed too: the message then says where
// each old result that is not back is kept.
void placeTogether(std::initializer_list<ResultFile*> files, const platform::Folder& folder,
                   bool sync, std::ostream* notices);

// Takes the lock on `folder` as placeTogether() does and finishes or undoes what runs killed
// while writing the results `names` there left (recoverInterruptedRuns()), telling on `*notices`
// what it did, unless `notices` is null. Throws FileError when the lock can't be had.
void recoverFolder(const platform::Folder& folder, std::initializer_list<std::string_view> names,
                   std::ostream* notices);
