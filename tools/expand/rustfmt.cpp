#include "tools/expand/rustfmt.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvan::expand_tool {

namespace {

// Closes a descriptor once.
struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// Writes `text` to `in` and reads `out` to its end at the same time, so that
// neither side waits on a full pipe.
bool exchange(Fd& in, Fd& out, const std::string& text, std::string& result) {
  std::size_t written = 0;
  if (text.empty()) in.reset();
  char buf[65536];
  while (out.fd >= 0) {
    pollfd fds[2] = {{out.fd, POLLIN, 0}, {in.fd, POLLOUT, 0}};
    int n = poll(fds, in.fd >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (in.fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t w = write(in.fd, text.data() + written, text.size() - written);
      if (w < 0 && errno != EINTR && errno != EAGAIN) {
        in.reset();  // the child stopped reading: its status tells
      } else if (w > 0) {
        written += static_cast<std::size_t>(w);
        if (written == text.size()) in.reset();
      }
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      ssize_t r = read(out.fd, buf, sizeof buf);
      if (r < 0 && errno != EINTR && errno != EAGAIN) return false;
      if (r == 0) out.reset();
      if (r > 0) result.append(buf, static_cast<std::size_t>(r));
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> rustfmt(const std::string& text) {
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return std::nullopt;
  Fd in{to_child[1]}, child_in{to_child[0]};
  if (pipe2(from_child, O_CLOEXEC) != 0) return std::nullopt;
  Fd out{from_child[0]}, child_out{from_child[1]};
  // Our end of the child's input never blocks: `exchange` waits in poll.
  fcntl(in.fd, F_SETFL, fcntl(in.fd, F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_in.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child_out.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char arg0[] = "rustfmt", arg1[] = "--edition", arg2[] = "2021";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid = 0;
  // Looked up on PATH; no shell is involved.
  int spawned = posix_spawnp(&pid, "rustfmt", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  child_in.reset();
  child_out.reset();
  if (spawned != 0) return std::nullopt;

  // A child that exits before reading everything must not kill the tool.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  std::string result;
  bool ok = exchange(in, out, text, result);
  in.reset();
  out.reset();
  sigaction(SIGPIPE, &before, nullptr);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.empty()) return std::nullopt;
  return result;
}

}  // namespace quorvan::expand_tool
