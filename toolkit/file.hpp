// Reading a whole file, with the operating system's error text on failure.
#pragma once

#include <string>

namespace quorvan::toolkit {

// The outcome of read_file: the file's bytes, or why they could not be read.
struct FileContents {
  bool ok = false;
  std::string bytes;
  // On failure: the error as Rust's std::io::Error displays it, e.g. "No
  // such file or directory (os error 2)".
  std::string error;
};

// Reads the whole file at `path` (a directory fails with the system's text
// for reading one).
FileContents read_file(const std::string& path);

// The text of OS error `code`, as Rust's std::io::Error displays it:
// "{description} (os error {code})".
std::string os_error_text(int code);

}  // namespace quorvan::toolkit
