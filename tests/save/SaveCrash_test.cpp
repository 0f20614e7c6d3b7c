// Crash safety of the save path: a writer killed with SIGKILL at random moments while it
// saves in a loop never leaves a slot that does not load, and the slot never goes back
// to a state older than the one it held before the writer started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "save/CSaveFile.h"
#include "save/CSaveStorage.h"

namespace velmora {
namespace {

// A state that is large enough to take a while to write, and whose counter says which
// write it was.
std::vector<std::uint8_t> stateFile(std::uint32_t counter) {
  CSerializer out;
  out.field(1);
  out.put(counter);
  std::string noise(20000, '\0');
  std::mt19937 random(counter);
  for (char& c : noise) c = static_cast<char>(random());
  out.field(2);
  out.put(noise);
  return CSaveFile::encode(CSaveFile::TYPE_GAME, *out.finish());
}

[[noreturn]] void saveForever(const CSaveStorage& storage, std::uint32_t counter) {
  std::string error;
  for (;; ++counter) {
    const std::vector<std::uint8_t> file = stateFile(counter);
    storage.write("slot1.dat", file.data(), file.size(), error, true);
  }
}

bool readCounter(const CSaveStorage& storage, const std::string& name, std::uint32_t& counter) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  CSerializer::Image image;
  CSerializer in;
  return !storage.read(name, bytes, error) &&
         !CSaveFile::decode(bytes.data(), bytes.size(), CSaveFile::TYPE_GAME, image, error) &&
         !in.attach(image) && !in.select(1) && !in.get(counter);
}

TEST(SaveCrash, KilledWritersLeaveEverySlotLoadable) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velmora-crash-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const CSaveStorage storage(folder.string() + "/", 2);
  std::mt19937 random(12345);
  std::uint32_t newest = 0;  // the newest counter seen in the slot so far
  for (int round = 0; round < 300; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(storage, newest + 1);
    // Long enough for a few writes (each syncs to disk), short enough to land inside one.
    usleep(std::uniform_int_distribution<int>(0, 20000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!storage.exists("slot1.dat")) continue;  // killed before its first save
    std::uint32_t counter = 0;
    ASSERT_TRUE(readCounter(storage, "slot1.dat", counter)) << "round " << round;
    ASSERT_GE(counter, newest) << "round " << round;
    newest = counter;
    // The previous version beside it is whole too, whenever there is one.
    std::uint32_t previous = 0;
    if (storage.exists("slot1.dat.bak")) {
      ASSERT_TRUE(readCounter(storage, "slot1.dat.bak", previous)) << "round " << round;
      EXPECT_LE(previous, counter);
    }
  }
  EXPECT_GT(newest, 0u);
  // The temporary files of killed writers are cleared by the next write.
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string()[0] == '.') ++leftovers;
  EXPECT_LE(leftovers, 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
