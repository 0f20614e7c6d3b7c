// COpenAlOutput: the sound output on OpenAL Soft. One device and context serve the
// whole process; each voice is one source with two buffers, gain for the volume and a
// position on the unit circle in front of the listener for the pan. Only this back end
// sees OpenAL.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sound/ISoundOutput.h"

namespace velmora {

class COpenAlOutput : public ISoundOutput {
 public:
  // The output on the default device, with start times on the given clock (null: its
  // own clock from the opening); null with the reason in error when no device opens.
  static std::shared_ptr<COpenAlOutput> open(std::string& error,
                                             std::function<std::uint32_t()> clock = nullptr);
  ~COpenAlOutput() override;
  COpenAlOutput(const COpenAlOutput&) = delete;
  COpenAlOutput& operator=(const COpenAlOutput&) = delete;

  std::unique_ptr<ISoundVoice> createVoice(int sampleRate, int bits, int channels,
                                           std::string& error) override;
  std::uint32_t now() const override;
  const char* name() const override { return "openal"; }

  struct Device;

 private:
  COpenAlOutput(std::unique_ptr<Device> device, std::function<std::uint32_t()> clock);
  std::unique_ptr<Device> m_device;
  std::function<std::uint32_t()> m_clock;
};

// The output for this run. Headless runs get the silent output on the given frame
// clock. Window runs get OpenAL Soft, opened at the first sound (so that a game without
// sound never runs the device's mixer); when no device opens, report says so once and
// the game goes on with the silent output on the frame clock.
std::shared_ptr<ISoundOutput> openSoundOutput(bool headless, std::function<std::uint32_t()> frameClock,
                                              std::function<void(const std::string&)> report);

}  // namespace velmora
