/*
 * Reads a file into memory through the POSIX calls and reports a failure as text in the result
 * rather than by throwing. Fd closes the descriptor on every return after a successful open.
 */
#include "toolkit/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvan::toolkit {

namespace {

// strerror_r comes in two forms (XSI: int, GNU: char*); both are taken.
[[maybe_unused]] const char* error_description(int result, const char* buf) {
  return result == 0 ? buf : "Unknown error";
}
[[maybe_unused]] const char* error_description(const char* result, const char*) { return result; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileContents failure(std::string text) {
  FileContents out;
  out.error = std::move(text);
  return out;
}

}  // namespace

std::string os_error_text(int code) {
  char buf[256] = {};
  // The return type of strerror_r selects the overload. The GNU form may return a string outside
  // `buf`, so its pointer is used.
  std::string text = error_description(::strerror_r(code, buf, sizeof buf), buf);
  return text + " (os error " + std::to_string(code) + ")";
}

FileContents read_file(const std::string& path) {
  // A path holding a NUL byte cannot reach the system.
  if (path.find('\0') != std::string::npos) {
    // c_str() would end at the NUL, and open would then see a shorter path.
    return failure("file name contained an unexpected NUL byte");
  }
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return failure(os_error_text(errno));
  Fd fd(raw);

  FileContents out;
  struct stat st;
  // The size only saves reallocations; the loop reads until read() returns 0, even if the file has
  // grown.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The fresh result drops the bytes gathered so far.
      return failure(os_error_text(errno));
    }
    if (n == 0) break;
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  out.ok = true;
  return out;
}

}  // namespace quorvan::toolkit
