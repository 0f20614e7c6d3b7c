// The silent output: a buffer counts as heard once the clock has passed its length.
#include "sound/CNullSoundOutput.h"

namespace velmora {

std::unique_ptr<ISoundVoice> CNullSoundOutput::createVoice(int sampleRate, int bits, int channels,
                                                           std::string&) {
  // Bytes per millisecond of PCM in this format. For example, 44100 Hz, 16 bits and 2 channels
  // give 44100*2*2/1000 = 176.4, so a queued buffer of 17640 bytes lasts 100 ms.
  return std::make_unique<CVoice>(*this, sampleRate * (bits / 8) * channels / 1000.0);
}

void CNullSoundOutput::CVoice::advance() {
  // A stopped voice has nothing to retire. A looping voice repeats its buffers, so none of them is
  // ever counted as processed.
  if (!m_playing || m_looping) return;
  const double now = m_output.now();
  // Retires each buffer whose whole length has passed since the head buffer began. The next buffer
  // starts where the last one ended, so one late call can count several.
  while (!m_durations.empty() && now - m_headStart >= m_durations.front()) {
    m_headStart += m_durations.front();
    m_durations.pop_front();
    ++m_processed;
  }
  if (m_durations.empty()) m_playing = false;
}

bool CNullSoundOutput::CVoice::queue(const void*, int bytes) {
  // Like the OpenAL voice, it holds at most two buffers. A third buffer, or an empty one, is
  // refused with true.
  if (bytes <= 0 || m_durations.size() >= 2) return true;
  m_durations.push_back(bytes / m_bytesPerMillisecond);
  return false;
}

int CNullSoundOutput::CVoice::takeProcessed() {
  advance();
  const int processed = m_processed;
  m_processed = 0;
  return processed;
}

bool CNullSoundOutput::CVoice::start(bool loop) {
  if (m_durations.empty()) return true;
  advance();
  if (m_playing) return false;
  m_playing = true;
  m_looping = loop;
  m_headStart = m_output.now();
  return false;
}

void CNullSoundOutput::CVoice::stop() {
  m_playing = false;
  m_looping = false;
  m_durations.clear();
  m_processed = 0;
}

bool CNullSoundOutput::CVoice::isPlaying() {
  advance();
  return m_playing;
}

bool CNullSoundOutput::CVoice::setGain(double gain) {
  m_gain = gain;
  return false;
}

bool CNullSoundOutput::CVoice::setBalance(double left, double right) {
  m_left = left;
  m_right = right;
  return false;
}

}  // namespace velmora
