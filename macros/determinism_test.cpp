// The same request gives the same response bytes on every run and thread:
// the fuzz target's seeds (fuzz/seeds/macros, realistic invocations of every
// macro) are expanded through the C entry twice in a row and then by several
// threads at once, each in its own order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/macro_input.hpp"
#include "macros/entry.hpp"

namespace quorvan::macros {
namespace {

namespace fs = std::filesystem;

// The request is binary and may contain zero bytes, so it is used with its size; the name only
// labels failures.
struct Seed {
  std::string name;
  std::string request;
};

// The library allocates the response and sets `len`. The bytes are copied before the buffer goes
// back through the library's own free function.
std::string expand_bytes(const std::string& request) {
  std::size_t len = 0;
  std::uint8_t* out = quorvan_macros_expand(reinterpret_cast<const std::uint8_t*>(request.data()),
                                            request.size(), &len);
  std::string bytes(reinterpret_cast<const char*>(out), len);
  quorvan_macros_free(out);
  return bytes;
}

// Requests are built with paths into the temporary directory, so it has to exist until the last
// expansion ends. The test joins its threads before TearDown removes it.
class Determinism : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvan-determinism-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and `pattern`
    // then holds the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QUORVAN_SOURCE_DIR) / "fuzz/seeds/macros")) {
      files.push_back(e.path());
    }
    // Directory iteration has no fixed order; sorting gives each seed the same index in every run.
    std::sort(files.begin(), files.end());
    std::set<Macro> covered;
    for (const fs::path& p : files) {
      std::ifstream in(p, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto c = fuzz::parse_case(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ASSERT_TRUE(c) << p << " is no case of the fuzz target";
      covered.insert(c->macro);
      // Each seed has a directory of its own, so that all threads read the
      // same files.
      fs::path seed_dir = dir_ / p.filename();
      fs::create_directory(seed_dir);
      auto request = fuzz::make_request(*c, seed_dir.string());
      ASSERT_TRUE(request) << p;
      seeds_.push_back({p.filename().string(), std::move(*request)});
    }
    // Several seeds for one macro count once in the set, so the sizes match only if each macro has
    // a seed.
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(kMacroCount)) << "a macro has no seed";
  }
  // Also runs after a failed SetUp, when `dir_` may still be empty. The error code keeps a failed
  // removal from throwing.
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::vector<Seed> seeds_;
};

TEST_F(Determinism, SameBytesOnEveryRunAndThread) {
  std::vector<std::string> first;
  for (const Seed& s : seeds_) {
    first.push_back(expand_bytes(s.request));
    // Without this, empty responses would compare equal and prove nothing.
    ASSERT_FALSE(first.back().empty()) << s.name;
  }
  for (std::size_t i = 0; i < seeds_.size(); ++i) {
    EXPECT_EQ(expand_bytes(seeds_[i].request), first[i]) << seeds_[i].name << ", second run";
  }

  constexpr std::size_t kThreads = 8;
  constexpr int kRounds = 3;
  // Sized in advance, so each thread writes only its own row and no lock is needed.
  std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(seeds_.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < seeds_.size(); ++k) {
          // Shifts the starting seed by thread and round, so different macros overlap in time.
          // With 10 seeds, thread 2 in round 1 starts at (0 + 14 + 1) % 10 = 5 and wraps round,
          // visiting each seed once.
          std::size_t i = (k + t * 7 + static_cast<std::size_t>(round)) % seeds_.size();
          std::string bytes = expand_bytes(seeds_[i].request);
          if (round == 0) {
            got[t][i] = std::move(bytes);
          } else if (bytes != got[t][i]) {
            // Records the mismatch instead of asserting inside the thread. The marker equals no
            // real response, so the comparison after the join fails and names the seed.
            got[t][i] = "differs between rounds";
          }
        }
      }
    });
  }
  // Only after the joins may the results be read here, and the threads use this function's locals
  // by reference.
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < seeds_.size(); ++i) {
      EXPECT_EQ(got[t][i], first[i]) << seeds_[i].name << " on thread " << t;
    }
  }
}

}  // namespace
}  // namespace quorvan::macros
