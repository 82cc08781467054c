/*
 * Checks the record from both ends: what parseRecord() makes of given bytes, and what a live
 * RunRecord leaves in a scratch folder. The parsing tests build their bytes with the program's own
 * line functions, then cut, alter or mix them; one uses a text written by hand, to pin the format
 * itself. The tests with a live record read it back only after leaveForTheNextRun(), and declare
 * the scratch folder and the Folder first, since both must outlive the record.
 */
#include "results/run_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/scratch_names.hpp"
#include "test_support.hpp"

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;

constexpr const char* kToken = "00112233445566ff";
const std::vector<std::filesystem::path> kResults = {"a.txt", "b.txt"};

// Builds the names with the functions that the parser itself uses, so another token gives a record
// that is well formed but doesn't belong to kToken.
std::vector<RecordedResult> recorded(std::string_view token = kToken) {
  std::vector<RecordedResult> results;
  for (const auto& name : kResults) {
    results.push_back(
        {name, scratch_names::temporaryName(token, name), scratch_names::backupName(token, name)});
  }
  return results;
}

TEST(RunRecord, ReadsWhatEachStageWrote) {
  const std::string header = recordHeader(recorded());
  const std::string placing = recordLine("placing\t10");
  const std::string undo = recordLine("undo");
  // The first '0' is the second flag, as it comes before the checksum, so the flags change and the
  // old checksum stays.
  std::string changed = placing;
  changed[changed.find('0')] = '1';  // "placing 11" under the checksum of "placing 10"
  const struct {
    std::string what;
    std::string bytes;
    ParsedRecord::Kind kind;
    std::optional<std::vector<bool>> had_old;
    bool undo;
  } cases[] = {
      {"empty", "", ParsedRecord::Kind::kCut, {}, false},
      {"a user's notes", "my notes\n", ParsedRecord::Kind::kForeign, {}, false},
      {"a user's note without a line end", "draft", ParsedRecord::Kind::kForeign, {}, false},
      {"its names", header, ParsedRecord::Kind::kUsable, {}, false},
      {"placing", header + placing, ParsedRecord::Kind::kUsable, std::vector{true, false}, false},
      {"undoing", header + placing + undo, ParsedRecord::Kind::kUsable, std::vector{true, false},
       true},
      {"an undo without a placing", header + undo, ParsedRecord::Kind::kUsable, {}, false},
      {"a bad line before a good one",
       header + changed + recordLine("placing\t11"),
       ParsedRecord::Kind::kUsable,
       {},
       false},
      {"a placing for three results",
       header + recordLine("placing\t101"),
       ParsedRecord::Kind::kUsable,
       {},
       false},
      {"a line changed", header + changed, ParsedRecord::Kind::kUsable, {}, false},
      {"names of another token",
       recordHeader(recorded("ffffffffffffffff")),
       ParsedRecord::Kind::kForeign,
       {},
       false},
      {"a result this program doesn't write",
       recordHeader({{"liczby.txt", scratch_names::temporaryName(kToken, "liczby.txt"),
                      scratch_names::backupName(kToken, "liczby.txt")}}),
       ParsedRecord::Kind::kForeign,
       {},
       false},
      {"no result named",
       recordHeader({}) + recordLine("placing\t"),
       ParsedRecord::Kind::kForeign,
       {},
       false},
      {"a result named twice",
       recordHeader({recorded()[0], recorded()[0]}) + recordLine("placing\t11"),
       ParsedRecord::Kind::kForeign,
       {},
       false},
      {"a user's file as a backup",
       recordHeader({{"a.txt", scratch_names::temporaryName(kToken, "a.txt"), "a.txt.bak"}}),
       ParsedRecord::Kind::kForeign,
       {},
       false},
  };
  // Damage in the first line, or names that don't fit, makes the whole record foreign, while a
  // fault in a later line only loses what that line and those after it say. In "a bad line before
  // a good one" the whole "placing 11" is therefore never reached and had_old stays unset.
  for (const auto& c : cases) {
    const ParsedRecord parsed = parseRecord(c.bytes, kToken, kResults);
    EXPECT_EQ(parsed.kind, c.kind) << c.what;
    // Only a usable record has contents to compare.
    if (parsed.kind != ParsedRecord::Kind::kUsable) continue;
    EXPECT_EQ(parsed.contents.results, recorded()) << c.what;
    EXPECT_EQ(parsed.contents.had_old, c.had_old) << c.what;
    EXPECT_EQ(parsed.contents.undo, c.undo) << c.what;
  }
}

// Records written by any build of the program, on any processor, are read by every other: the
// CRC-32 is zlib's, whose check value for "123456789" is 0xcbf43926.
TEST(RunRecord, EachLineEndsInTheStandardCrc32) {
  EXPECT_EQ(recordLine("123456789"), "123456789\tcbf43926\n");
  // An empty payload still gets its tab and all 8 digits: the CRC-32 of no bytes is 0.
  EXPECT_EQ(recordLine(""), "\t00000000\n");
  // A record written by hand, its CRC-32s by Python's zlib.crc32(), is read as a run's.
  const std::string by_hand =
      "klasyfikator record 1\tprzez2.txt\t.klasyfikator-00112233445566ff.przez2.txt.new"
      "\t.klasyfikator-00112233445566ff.przez2.txt.old\ta9760242\n"
      "placing\t1\t"
      "b010abf0\n";
  // The names are spelled out here, not made by scratch_names, so a change of the naming or the
  // line format fails this test even when writer and reader change alike.
  const ParsedRecord parsed = parseRecord(by_hand, kToken, {"przez2.txt"});
  EXPECT_EQ(parsed.kind, ParsedRecord::Kind::kUsable);
  EXPECT_EQ(parsed.contents.had_old, std::vector{true});
}

TEST(RunRecord, ARecordCutAnywhereSaysNoMoreThanItsWholeLines) {
  const std::string header = recordHeader(recorded());
  const std::string whole = header + recordLine("placing\t11") + recordLine("undo");
  // Tries each length short of the whole, from 0 bytes up. The last one lacks just the final line
  // end, so the undo must not count yet.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const ParsedRecord parsed = parseRecord(whole.substr(0, size), kToken, kResults);
    // The line ends within the first `size` bytes are the whole lines kept: a cut right after the
    // header's gives 1, and the record becomes usable with no placing.
    const std::size_t lines = std::count(whole.begin(), whole.begin() + size, '\n');
    EXPECT_EQ(parsed.kind, lines == 0 ? ParsedRecord::Kind::kCut : ParsedRecord::Kind::kUsable)
        << size;
    EXPECT_EQ(parsed.contents.had_old.has_value(), lines >= 2) << size;
    EXPECT_EQ(parsed.contents.undo, lines >= 3) << size;
  }
}

TEST(RunRecord, ListsItsFilesBeforeAnyIsMadeAndGoesWhenDone) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  {
    const RunRecord record(folder, kResults, true);
    // The listing puts a space after each name, so this also shows that the record is the only
    // file there.
    EXPECT_EQ(scratch.listing(), scratch_names::recordName(record.token()).string() + " ");
    EXPECT_EQ(record.results(), recorded(record.token()));
  }
  // No temporary file was ever made, so the destructor finds none left and removes the record.
  EXPECT_EQ(scratch.listing(), "");
}

TEST(RunRecord, SaysHowFarThePlacementCame) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  RunRecord record(folder, kResults, true);
  record.recordPlacing({false, true});
  record.recordUndo();
  record.leaveForTheNextRun();  // (Windows lets no one else read it while it is held.)
  const std::string bytes = readFile(scratch / scratch_names::recordName(record.token()).string());
  // Compares the exact bytes, so a missing, doubled or reordered line shows up even where the
  // parser would pass over it.
  EXPECT_EQ(bytes, recordHeader(record.results()) + recordLine("placing\t01") + recordLine("undo"));
  const ParsedRecord parsed = parseRecord(bytes, record.token(), kResults);
  EXPECT_EQ(parsed.contents.had_old, (std::vector{false, true}));
  EXPECT_TRUE(parsed.contents.undo);
}

TEST(RunRecord, SaysWhenAllItsResultsAreInButBackupsAreLeft) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  // Runs without sync, so that append() is also tried on the path that skips syncFile().
  RunRecord record(folder, kResults, false);
  record.recordPlacing({true, true});
  EXPECT_TRUE(record.recordPlaced());
  record.leaveForTheNextRun();
  const std::string bytes = readFile(scratch / scratch_names::recordName(record.token()).string());
  EXPECT_EQ(bytes,
            recordHeader(record.results()) + recordLine("placing\t11") + recordLine("placed"));
  const ParsedRecord parsed = parseRecord(bytes, record.token(), kResults);
  EXPECT_TRUE(parsed.contents.placed);
  EXPECT_FALSE(parsed.contents.undo);
}

// Whether another than the caller holds the file `name` in `folder`; it is held by the caller
// for the moment of the call when it isn't.
bool heldByAnother(const platform::Folder& folder, const std::filesystem::path& name) {
  // A held file may already refuse to be opened, with EBUSY. Where it opens, trying to hold it
  // tells. Any other failure to open, such as a missing file, counts as not held.
  const platform::Descriptor file = folder.files().openWithoutFollowing(folder, name);
  if (file < 0) return errno == EBUSY;
  const bool held = !folder.files().holdUnlessHeld(file);
  // Closing also gives up the hold that the check may just have taken, so a later check doesn't
  // find it.
  folder.files().close(file);
  return held;
}

TEST(RunRecord, IsHeldWhileItsRunRunsAndLeftForTheNextRunWhenAsked) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  std::filesystem::path name;
  {
    RunRecord record(folder, kResults, false);
    name = scratch_names::recordName(record.token());
    // The test and the record share one process, so this passes only if a hold keeps out a second
    // descriptor of the same process too.
    EXPECT_TRUE(heldByAnother(folder, name));
    record.leaveForTheNextRun();
    EXPECT_FALSE(heldByAnother(folder, name));
  }
  // The record has been destroyed by now, yet its file remains, because leaving it took away the
  // descriptor that the destructor goes by.
  EXPECT_EQ(scratch.listing(), name.string() + " ");
}

}  // namespace
