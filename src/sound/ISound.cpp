// The companion handling shared by the decoders.
#include "sound/ISound.h"

#include <algorithm>

#include "file/CFile.h"
#include "file/CFileName.h"

namespace velmora {

std::string companionName(const std::string& name, int charset) {
  CFileName path(name);
  path.setCharset(charset);
  const std::string stem = path.pathWithoutExtension();
  // Only a stem ending in "_a" has a companion; "x.ogg" and "a" both give "". The extension is
  // added back only when there was one, so "loop_a" maps to "loop_b".
  if (stem.size() < 2 || stem.compare(stem.size() - 2, 2, "_a") != 0) return std::string();
  const std::string extension = path.extension();
  std::string companion = stem.substr(0, stem.size() - 2) + "_b";
  if (!extension.empty()) companion += "." + extension;
  return companion;
}

// Always returns true, so a decoder can end with return fail(...) under the true-on-failure rule.
bool CSoundSource::fail(std::string message) {
  m_error = std::move(message);
  return true;
}

bool CSoundSource::open(const std::shared_ptr<CFile>& file) {
  // Resets the companion state first, so a reopened source never keeps the previous file's
  // companion.
  m_companion.reset();
  m_inCompanion = false;
  m_error.clear();
  if (!file || !file->isOpen()) return fail("the file is not open");
  if (openOwn(file)) return true;
  // The companion is optional. Any failure inside openCompanion leaves this source open without
  // one.
  openCompanion(*file);
  return false;
}

void CSoundSource::openCompanion(const CFile& file) {
  const std::string name = companionName(file.name(), file.getCharset());
  if (name.empty()) return;
  std::shared_ptr<CFile> other = file.clone(false);
  if (!other || other->open(name.c_str())) return;
  std::unique_ptr<CSoundSource> companion = makeCompanion();
  // The companion must play at the same format, or the join would change pitch or noise.
  if (companion->openOwn(other) || companion->getSampleRate() != getSampleRate() ||
      companion->getChannels() != getChannels() || companion->getBitsPerSample() != getBitsPerSample())
    return;
  m_companion = std::move(companion);
}

int CSoundSource::read(void* buffer, int count) {
  // Whole sample frames only: a short read then always means the end of a part.
  const int frame = std::max(1, getChannels() * getBitsPerSample() / 8);
  count -= count % frame;
  if (count <= 0) return 0;
  if (m_inCompanion) return m_companion->readOwn(buffer, count);
  const int own = readOwn(buffer, count);
  if (own < 0) return own;
  if (own == count || !m_companion) return own;
  // A short read ends the first part. From here on every read goes to the companion, which is
  // rewound so it starts at its beginning and fills the rest of this buffer.
  m_inCompanion = true;
  m_companion->rewindOwn();
  const int more = m_companion->readOwn(static_cast<char*>(buffer) + own, count - own);
  return more < 0 ? own : own + more;
}

void CSoundSource::rewind() {
  if (m_inCompanion) {
    m_companion->rewindOwn();
  } else {
    rewindOwn();
  }
}

}  // namespace velmora
