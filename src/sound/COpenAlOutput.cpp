// The OpenAL Soft back end. Every OpenAL error closes what it concerns and is reported
// as a failure to the player, which then stops; nothing here throws or aborts.
#include "sound/COpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "sound/CNullSoundOutput.h"

#ifndef AL_SOURCE_SPATIALIZE_SOFT
#define AL_SOURCE_SPATIALIZE_SOFT 0x1214
#endif

namespace velmora {

// Owns the device and context. The destructor releases the current context before destroying it,
// and it also cleans up a half-opened device when open() gives up early.
struct COpenAlOutput::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool spatializeStereo = false;
  // Start of the back end's own millisecond clock, which now() uses when no clock was given.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  ~Device() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

namespace {

// Reads and clears OpenAL's error flag, so the next check sees only errors from later calls.
bool failed() {
  return alGetError() != AL_NO_ERROR;
}

class COpenAlVoice : public ISoundVoice {
 public:
  COpenAlVoice(ALenum format, int sampleRate, bool spatialize)
      : m_format(format), m_sampleRate(sampleRate), m_canPlaceStereo(spatialize) {
    // Clears any error left by earlier calls, so the checks below judge only this voice's setup.
    // m_hasSource and m_hasBuffers let the destructor free just what was made.
    alGetError();
    alGenSources(1, &m_source);
    if (failed()) return;
    m_hasSource = true;
    alGenBuffers(2, m_buffers);
    if (failed()) return;
    m_hasBuffers = true;
    // Places the source relative to the listener, one unit straight ahead, which is the centred
    // place setBalance also reaches for equal levels. With distance attenuation off, the distance
    // does not change the level.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.f, 0.f, -1.f);
    m_ready = !failed();
  }
  ~COpenAlVoice() override {
    if (m_hasSource) {
      alSourceStop(m_source);
      alSourcei(m_source, AL_BUFFER, 0);
      alDeleteSources(1, &m_source);
    }
    if (m_hasBuffers) alDeleteBuffers(2, m_buffers);
  }
  bool ready() const { return m_ready; }

  bool queue(const void* pcm, int bytes) override {
    // Picks the first free buffer: slot 0, then slot 1, or -1 when both wait on the source, in
    // which case the data is refused with true.
    const int free = m_queued[0] ? (m_queued[1] ? -1 : 1) : 0;
    if (free < 0 || bytes <= 0) return true;
    alBufferData(m_buffers[free], m_format, pcm, bytes, m_sampleRate);
    alSourceQueueBuffers(m_source, 1, &m_buffers[free]);
    if (failed()) return true;
    m_queued[free] = true;
    return false;
  }
  int takeProcessed() override {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    int taken = 0;
    // Unqueues the finished buffers one at a time and marks the matching slot free, so queue can
    // fill it again. Returns how many came back.
    for (; taken < processed; ++taken) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(m_source, 1, &buffer);
      if (failed()) break;
      m_queued[buffer == m_buffers[0] ? 0 : 1] = false;
    }
    return taken;
  }
  bool start(bool loop) override {
    alSourcei(m_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
    return failed();
  }
  void stop() override {
    alSourceStop(m_source);
    // Detaching the buffer empties the source's queue, so both slots are free. The final
    // alGetError discards any error, since stop reports none.
    alSourcei(m_source, AL_BUFFER, 0);
    m_queued[0] = m_queued[1] = false;
    alGetError();
  }
  bool isPlaying() override {
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  bool setGain(double gain) override {
    alSourcef(m_source, AL_GAIN, static_cast<ALfloat>(gain));
    return failed();
  }
  // The side levels become a direction: the device pans between its two front
  // speakers at 30 degrees either side with constant power, so the angle between the
  // levels (0 all left, 90 degrees all right) scales onto -30..30 degrees.
  // A stereo source keeps its own two channels while centred; panned, the device places
  // it as a whole (where it can).
  bool setBalance(double left, double right) override {
    if (m_canPlaceStereo) alSourcei(m_source, AL_SOURCE_SPATIALIZE_SOFT, left == right ? AL_FALSE : AL_TRUE);
    // Worked through: equal levels give atan2 = 45 degrees, so the azimuth is 0 and the position
    // is (0, 0, -1). Left 0 and right 1 give 90 degrees, so the azimuth is (90-45)*2/3 = 30
    // degrees and the position is (0.5, 0, -0.87), to the right.
    const double azimuth = (std::atan2(right, left) - M_PI / 4.0) * (2.0 / 3.0);
    alSource3f(m_source, AL_POSITION, static_cast<ALfloat>(std::sin(azimuth)), 0.f,
               static_cast<ALfloat>(-std::cos(azimuth)));
    return failed();
  }

 private:
  ALenum m_format;
  int m_sampleRate;
  ALuint m_source = 0;
  ALuint m_buffers[2] = {0, 0};
  bool m_queued[2] = {false, false};
  bool m_hasSource = false;
  bool m_hasBuffers = false;
  bool m_ready = false;
  bool m_canPlaceStereo;
};

// Any channel count other than one is taken as stereo, and any bit depth other than 8 is taken as
// 16 bits.
ALenum formatOf(int bits, int channels) {
  if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

std::shared_ptr<COpenAlOutput> COpenAlOutput::open(std::string& error, std::function<std::uint32_t()> clock) {
  auto device = std::make_unique<Device>();
  // A null name asks for the default device. On each early return, the Device destructor closes
  // whatever was already made.
  device->device = alcOpenDevice(nullptr);
  if (!device->device) {
    error = "no sound device could be opened";
    return nullptr;
  }
  device->context = alcCreateContext(device->device, nullptr);
  if (!device->context || !alcMakeContextCurrent(device->context)) {
    error = "the sound device refused a context";
    return nullptr;
  }
  // Turns off distance attenuation, so a voice's level comes only from its gain.
  alDistanceModel(AL_NONE);
  device->spatializeStereo = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
  // Discards any error from the setup, so the first voice starts with a clear flag.
  alGetError();
  return std::shared_ptr<COpenAlOutput>(new COpenAlOutput(std::move(device), std::move(clock)));
}

COpenAlOutput::COpenAlOutput(std::unique_ptr<Device> device, std::function<std::uint32_t()> clock)
    : m_device(std::move(device)), m_clock(std::move(clock)) {}

COpenAlOutput::~COpenAlOutput() = default;

std::unique_ptr<ISoundVoice> COpenAlOutput::createVoice(int sampleRate, int bits, int channels,
                                                        std::string& error) {
  // A voice that could not get its source or buffers is destroyed here, which frees whatever it
  // did get.
  auto voice =
      std::make_unique<COpenAlVoice>(formatOf(bits, channels), sampleRate, m_device->spatializeStereo);
  if (voice->ready()) return voice;
  error = "the sound device has no free source";
  return nullptr;
}

std::uint32_t COpenAlOutput::now() const {
  if (m_clock) return m_clock();
  const auto elapsed = std::chrono::steady_clock::now() - m_device->started;
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

namespace {

// Opens the device at the first voice and keeps what it got for the rest of the run.
class CDeferredOutput : public ISoundOutput {
 public:
  CDeferredOutput(std::function<std::uint32_t()> clock, std::function<void(const std::string&)> report)
      : m_clock(std::move(clock)), m_report(std::move(report)) {}
  std::unique_ptr<ISoundVoice> createVoice(int sampleRate, int bits, int channels,
                                           std::string& error) override {
    return device().createVoice(sampleRate, bits, channels, error);
  }
  std::uint32_t now() const override { return m_clock ? m_clock() : 0; }
  // Reports openal until the first voice is made. After that it reports the name of the output
  // actually in use, which is null after a failed open.
  const char* name() const override { return m_output ? m_output->name() : "openal"; }

 private:
  // Opens only once. After a failure the silent output takes its place, so the report runs at most
  // once and no later voice tries the device again.
  ISoundOutput& device() {
    if (m_output) return *m_output;
    std::string error;
    m_output = COpenAlOutput::open(error, m_clock);
    if (!m_output) {
      if (m_report) m_report(error + "; the game runs without sound");
      // The fallback keeps the same clock, so waits and fades still move with time while the game
      // is silent.
      m_output = std::make_shared<CNullSoundOutput>(m_clock);
    }
    return *m_output;
  }

  std::function<std::uint32_t()> m_clock;
  std::function<void(const std::string&)> m_report;
  std::shared_ptr<ISoundOutput> m_output;
};

}  // namespace

std::shared_ptr<ISoundOutput> openSoundOutput(bool headless, std::function<std::uint32_t()> frameClock,
                                              std::function<void(const std::string&)> report) {
  if (headless) return std::make_shared<CNullSoundOutput>(std::move(frameClock));
  return std::make_shared<CDeferredOutput>(std::move(frameClock), std::move(report));
}

}  // namespace velmora
