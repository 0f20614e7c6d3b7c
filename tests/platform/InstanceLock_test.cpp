// The single-instance lock: one holder per name, names that stay inside the folder.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::platform {
namespace {

// Acquires are checked in sequence: a second holder of "game" is refused while the first holds it,
// "game2" is independent, and once the first releases, the refused object can take the name; a
// directory that does not exist gives Failed, not HeldElsewhere.
TEST(InstanceLockTest, OneHolderPerName) {
  char pattern[] = "/tmp/velmora-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  InstanceLock first, second, other;
  EXPECT_EQ(first.acquire(directory, "game"), InstanceLock::Result::Acquired);
  EXPECT_EQ(second.acquire(directory, "game"), InstanceLock::Result::HeldElsewhere);
  EXPECT_EQ(other.acquire(directory, "game2"), InstanceLock::Result::Acquired);
  first.release();
  EXPECT_EQ(second.acquire(directory, "game"), InstanceLock::Result::Acquired);
  EXPECT_EQ(first.acquire(directory + "/missing", "game"), InstanceLock::Result::Failed);
  std::filesystem::remove_all(directory);
}

// Escaping keeps space and slash out of the file name, so "../../etc/x" cannot leave the folder,
// keeps "a/b" and "a%2Fb" apart, and holds 400-character names within 255 bytes while two that
// differ only in the last byte still differ.
TEST(InstanceLockTest, FileNamesAreEscapedAndDistinct) {
  EXPECT_EQ(InstanceLock::lockFileName("My Game_1.0"), "velmora-My%20Game_1.0.lock");
  EXPECT_EQ(InstanceLock::lockFileName("../../etc/x"), "velmora-..%2F..%2Fetc%2Fx.lock");
  EXPECT_NE(InstanceLock::lockFileName("a/b"), InstanceLock::lockFileName("a%2Fb"));
  const std::string longA(400, 'a');
  const std::string longB = std::string(399, 'a') + "b";
  EXPECT_LE(InstanceLock::lockFileName(longA).size(), 255u);
  EXPECT_NE(InstanceLock::lockFileName(longA), InstanceLock::lockFileName(longB));
}

}  // namespace
}  // namespace velmora::platform
