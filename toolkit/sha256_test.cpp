/*
 * Checks the digest code against fixed vectors, against the system's `sha256sum` and against
 * itself, raw bytes versus hex text. The comparison with the tool writes one file per length,
 * hashes them all in a single command and matches each output line to its input by file name.
 */
#include "toolkit/sha256.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvan::toolkit {
namespace {

TEST(Sha256Test, PublishedVectors) {
  // The 56-byte input leaves no room in its block for the 9 bytes of minimum padding (56 + 9 =
  // 65), so it takes a second block.
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [input, digest] : cases) {
    EXPECT_EQ(sha256_hex(input), digest) << input.size() << " bytes";
  }
}

// Every length across the block and padding boundaries (55, 56, 63, 64,
// 119, 120, 128 ...), each checked against the system's sha256sum.
TEST(Sha256Test, AgreesWithSha256sumForLengthsUpTo200) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("quorvan_sha256_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> inputs;
  // Running inside the directory keeps the printed names down to the bare lengths, which the
  // parsing below relies on.
  std::string command = "cd '" + dir.string() + "' && sha256sum";
  for (int len = 0; len <= 200; ++len) {
    std::string data;
    // 131 is odd, so no byte value repeats within one input of up to 200 bytes, and a misplaced
    // byte changes the data.
    for (int i = 0; i < len; ++i) data += static_cast<char>((i * 131 + len * 7 + 1) & 0xFF);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(dir / std::to_string(len), std::ios::binary) << data;
    inputs.push_back(std::move(data));
    command += " " + std::to_string(len);
  }
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  int checked = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    ASSERT_GE(text.size(), 67u) << text;
    // A line holds 64 digits, two separator characters and the name from offset 66, which is also
    // the index into `inputs`.
    int len = std::stoi(text.substr(66));
    EXPECT_EQ(sha256_hex(inputs.at(len)), text.substr(0, 64)) << len << " bytes";
    ++checked;
  }
  int status = ::pclose(pipe);
  // Cleanup comes before the skip, which returns from the test.
  fs::remove_all(dir);
  if (status != 0 && checked == 0) GTEST_SKIP() << "sha256sum is not available";
  EXPECT_EQ(checked, 201);
}

TEST(Sha256Test, RawDigestMatchesHex) {
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x80};
  auto raw = sha256(bytes);
  std::string hex = sha256_hex(bytes);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    EXPECT_EQ(std::stoi(hex.substr(2 * i, 2), nullptr, 16), raw[i]);
  }
}

}  // namespace
}  // namespace quorvan::toolkit
