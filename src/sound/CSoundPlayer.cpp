// The streaming player: the two halves of the ring buffer take turns on the voice.
#include "sound/CSoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

// Fills the whole request with zero bytes, which is silence in this 16-bit format, and reports all
// of it as read, so the source never ends.
int CSoundPlayer::CSilence::read(void* buffer, int count) {
  if (count <= 0) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(count));
  return count;
}

CSoundPlayer::CSoundPlayer(std::shared_ptr<ISoundOutput> output) : m_output(std::move(output)) {}

CSoundPlayer::~CSoundPlayer() {
  close();
}

// The mapping is logarithmic: 500 gives 2000 × log10(0.5) ≈ -602, 100 gives -2000, and 0 or below
// floors at -10000.
int CSoundPlayer::volumeToMillibels(int volume) {
  if (volume <= 0) return -10000;
  if (volume >= 1000) return 0;
  return static_cast<int>(std::lround(2000.0 * std::log10(volume / 1000.0)));
}

// Uses the volume curve on the distance from the centre, signed by side: -500 gives -602 and 500
// gives +602.
int CSoundPlayer::panToMillibels(int pan) {
  if (pan >= 1000) return 10000;
  if (pan <= -1000) return -10000;
  if (pan == 0) return 0;
  if (pan < 0) return static_cast<int>(std::lround(2000.0 * std::log10((1000.0 + pan) / 1000.0)));
  return -static_cast<int>(std::lround(2000.0 * std::log10((1000.0 - pan) / 1000.0)));
}

// Positive levels count as 0, so the gain never exceeds 1; -602 gives about 0.5.
double CSoundPlayer::millibelsToGain(int millibels) {
  if (millibels <= -10000) return 0.0;
  return std::pow(10.0, std::min(millibels, 0) / 2000.0);
}

// True means failure, and the player is left closed. Buffer -1 selects whole-sound mode, 1 or more
// is milliseconds per half (capped), and anything else means two seconds, rounded down to whole
// blocks. For 44100 Hz 16-bit stereo at 3 ms that is 529 bytes, cut to 528.
bool CSoundPlayer::open(std::shared_ptr<ISound> sound, int buffer) {
  close();
  if (!sound || !m_output) return true;
  const int rate = sound->getSampleRate();
  const int bits = sound->getBitsPerSample();
  const int channels = sound->getChannels();
  if ((bits != 8 && bits != 16) || channels < 1 || channels > kMaxChannels || rate < kMinSampleRate ||
      rate > kMaxSampleRate)
    return true;
  std::string error;
  m_voice = m_output->createVoice(rate, bits, channels, error);
  if (!m_voice) return true;
  m_blockAlign = channels * bits / 8;
  const long long bytesPerSecond = static_cast<long long>(rate) * m_blockAlign;
  m_wholeSound = buffer == -1;
  if (m_wholeSound) {
    m_halfBytes = 0;
  } else {
    const long long bytes =
        buffer >= 1 ? bytesPerSecond * std::min(buffer, kMaxBufferMilliseconds) / 1000 : 2 * bytesPerSecond;
    m_halfBytes = static_cast<int>(std::max<long long>(m_blockAlign, bytes - bytes % m_blockAlign));
  }
  m_source = std::move(sound);
  if (applyVolume() || applyPan()) return true;
  return false;
}

// Unlike stop, this drops the voice and the source; volume, pan and the finish handler survive for
// the next open.
void CSoundPlayer::close() {
  if (m_voice) m_voice->stop();
  m_voice.reset();
  m_source.reset();
  m_state = STOPPED;
  m_halfQueued[0] = m_halfQueued[1] = false;
  m_queueOrder.clear();
  m_tail = 0;
}

// A looping fill rewinds on each shortfall, so a short source repeats within one fill; 8-bit
// samples are unsigned, hence the 128 padding.
int CSoundPlayer::fill(int size, bool loop) {
  if (static_cast<int>(m_scratch.size()) < size) m_scratch.resize(static_cast<std::size_t>(size));
  unsigned char* out = m_scratch.data();
  int filled = 0;
  bool rewound = false;
  while (filled < size) {
    const int got = m_source->read(out + filled, size - filled);
    if (got < 0) return -1;
    filled += got;
    if (filled >= size || !loop) break;
    // A loop that yields nothing after a rewind would spin forever: it ends here.
    if (got == 0 && rewound) break;
    m_source->rewind();
    rewound = true;
  }
  std::memset(out + filled, m_source->getBitsPerSample() == 8 ? 128 : 0,
              static_cast<std::size_t>(size - filled));
  return filled;
}

// True means failure, and a player that is already playing reports success without restarting. A
// whole sound is filled without rewinding because the voice loops it itself.
bool CSoundPlayer::play(bool loop) {
  if (!m_voice) return true;
  if (m_state != STOPPED) return false;
  m_source->rewind();
  m_tail = 0;
  int size = m_halfBytes;
  if (m_wholeSound) {
    const long long whole = static_cast<long long>(m_source->getDataSize()) + m_source->getLoopDataSize();
    size = static_cast<int>(std::max<long long>(m_blockAlign, whole - whole % m_blockAlign));
  }
  const int real = fill(size, loop && !m_wholeSound);
  if (real < 0) return true;
  // This first half already holds the end, so the two-refill countdown starts now.
  if (real < size && !loop) m_tail = 2;
  if (m_voice->queue(m_scratch.data(), size) || m_voice->start(loop && m_wholeSound)) {
    close();
    return true;
  }
  if (m_wholeSound) {
    // The whole sound sits on the voice: the scratch copy is not needed again.
    std::vector<unsigned char>().swap(m_scratch);
  } else {
    m_halfQueued[0] = true;
    m_queueOrder.assign(1, 0);
  }
  m_state = loop ? LOOPING : PLAYING_ONCE;
  m_startTime = static_cast<int>(m_output->now());
  m_nextHalf = 1;
  return false;
}

void CSoundPlayer::update() {
  if (m_state == STOPPED || !m_voice) return;
  if (m_wholeSound) {
    if (m_state == PLAYING_ONCE && !m_voice->isPlaying()) finishPlaying();
    return;
  }
  // Each buffer the voice reports as processed frees the oldest queued half.
  for (int processed = m_voice->takeProcessed(); processed > 0 && !m_queueOrder.empty(); --processed) {
    m_halfQueued[m_queueOrder.front()] = false;
    m_queueOrder.pop_front();
  }
  if (!m_halfQueued[m_nextHalf]) refillHalf();
  // A frame long enough to let both halves run out stops the voice; it goes on here.
  if (m_state != STOPPED && m_voice && !m_queueOrder.empty() && !m_voice->isPlaying()) m_voice->start(false);
}

// The short half is queued with m_tail at 2, and the next refill queues padding and leaves 1. The
// refill after that runs only once the short half has come back from the voice; it reaches 0 and
// reports the end.
void CSoundPlayer::refillHalf() {
  const bool loop = m_state == LOOPING;
  const int real = fill(m_halfBytes, loop);
  if (real < 0) {
    stop();
    return;
  }
  if (real < m_halfBytes && !loop) {
    m_tail = m_tail == 0 ? 2 : m_tail - 1;
    if (m_tail == 0) {
      finishPlaying();
      return;
    }
  }
  if (m_voice->queue(m_scratch.data(), m_halfBytes)) {
    close();
    return;
  }
  m_halfQueued[m_nextHalf] = true;
  m_queueOrder.push_back(m_nextHalf);
  m_nextHalf ^= 1;
}

// The handler is copied first, so it may replace or clear m_finishHandler while it runs.
void CSoundPlayer::finishPlaying() {
  // The handler may drop the last owner of this player: keep it alive until we return.
  const std::shared_ptr<CSoundPlayer> keepAlive = weak_from_this().lock();
  stop();
  if (m_finishHandler) {
    const FinishHandler handler = m_finishHandler;
    handler();
  }
}

// Keeps the voice and source so play can start again; repeated calls do nothing.
void CSoundPlayer::stop() {
  if (m_state == STOPPED) return;
  m_state = STOPPED;
  m_tail = 0;
  m_halfQueued[0] = m_halfQueued[1] = false;
  m_queueOrder.clear();
  if (m_voice) m_voice->stop();
}

// A true result from setGain counts as failure and closes the player.
bool CSoundPlayer::applyVolume() {
  if (!m_voice) return false;
  if (!m_voice->setGain(millibelsToGain(volumeToMillibels(m_volume)))) return false;
  close();
  return true;
}

// Only one side is attenuated: pan -500 gives -602, so the right gain is about 0.5 and the left
// stays 1.
bool CSoundPlayer::applyPan() {
  if (!m_voice) return false;
  const int millibels = panToMillibels(m_pan);
  const double left = millibels > 0 ? millibelsToGain(-millibels) : 1.0;
  const double right = millibels < 0 ? millibelsToGain(millibels) : 1.0;
  if (!m_voice->setBalance(left, right)) return false;
  close();
  return true;
}

// The value is stored even with no voice, so the next open applies it.
void CSoundPlayer::setVolume(int volume) {
  m_volume = volume;
  applyVolume();
}

void CSoundPlayer::setPan(int pan) {
  m_pan = pan;
  applyPan();
}

}  // namespace velmora
