// The error that file operations throw.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "text/display_text.hpp"

// A failure on a named file; what() reads "FILE: reason", or "FILE:LINE:COLUMN: reason" for a
// place in it, with the name quoted when it holds a control character.
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view file, std::string_view reason, std::string_view place = {})
      : std::runtime_error(quotedFileName(file) + std::string(place) + ": " + std::string(reason)) {
  }
};

// A folder that refuses new files (its permissions, a read-only disk); what() reads
// "FILE: reason" for the file that could not be made there.
class FolderNotWritable : public FileError {
 public:
  FolderNotWritable(std::string_view file, std::string_view reason)
      : FileError(file, reason), reason_(reason) {}

  // The reason alone, for telling it of another file there.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};
