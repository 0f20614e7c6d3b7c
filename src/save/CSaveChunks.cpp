// The save state's chunk container.
#include "save/CSaveChunks.h"

namespace velmora {

namespace {

// Both must match exactly for isSaveState or read to accept an image.
constexpr const char* kSignature = "VELMORA-STATE";
constexpr std::uint32_t kFormatVersion = 1;
// Root fields.
constexpr std::uint32_t kFieldSignature = 1;
constexpr std::uint32_t kFieldFormat = 2;
constexpr std::uint32_t kFieldCount = 3;
// Chunk objects take root fields 16, 17, 18 and on, one per participant in registration order,
// clear of root fields 1 to 3.
constexpr std::uint32_t kFieldFirstChunk = 16;
// Chunk fields.
constexpr std::uint32_t kFieldId = 1;
constexpr std::uint32_t kFieldVersion = 2;
// The data field opens a nested object, so a participant's own field ids cannot collide with the
// id and version fields beside it.
constexpr std::uint32_t kFieldData = 3;

}  // namespace

bool CSaveChunks::add(ISaveParticipant* participant) {
  // Null participants and repeated ids are refused, so find returns the one participant with a
  // given id.
  if (!participant || find(participant->saveId())) return false;
  m_participants.push_back(participant);
  return true;
}

ISaveParticipant* CSaveChunks::find(const std::string& id) const {
  for (ISaveParticipant* participant : m_participants)
    if (participant->saveId() == id) return participant;
  return nullptr;
}

CSerializer::Image CSaveChunks::write() const {
  CSerializer out;
  out.field(kFieldSignature);
  out.put(std::string(kSignature));
  out.field(kFieldFormat);
  out.put(kFormatVersion);
  out.field(kFieldCount);
  out.put(static_cast<std::uint32_t>(m_participants.size()));
  // Example: with three participants, field 3 holds 3 and the chunks sit in fields 16, 17 and 18.
  std::uint32_t field = kFieldFirstChunk;
  for (const ISaveParticipant* participant : m_participants) {
    out.field(field++, true);
    out.field(kFieldId);
    out.put(participant->saveId());
    out.field(kFieldVersion);
    out.put(participant->saveVersion());
    out.field(kFieldData, true);
    participant->writeSave(out);
    out.endObject();
    // Closes the chunk object after the data object, back at the root.
    out.endObject();
  }
  return out.finish();
}

bool CSaveChunks::isSaveState(const CSerializer::Image& image) {
  CSerializer in;
  std::string signature;
  std::uint32_t format = 0;
  return image && !in.attach(image) && !in.select(kFieldSignature) && !in.get(signature) &&
         signature == kSignature && !in.select(kFieldFormat) && !in.get(format) && format == kFormatVersion;
}

bool CSaveChunks::read(const CSerializer::Image& image, const Log& log) const {
  CSerializer in;
  std::string signature;
  std::uint32_t format = 0;
  std::uint32_t count = 0;
  // Any header failure returns true with nothing read; only this case makes read report failure.
  if (!image || in.attach(image) || in.select(kFieldSignature) || in.get(signature) ||
      signature != kSignature || in.select(kFieldFormat) || in.get(format) || format != kFormatVersion ||
      in.select(kFieldCount) || in.get(count)) {
    log("セーブデータの形式が不正です。");
    return true;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // A missing chunk is logged and skipped, and the loop goes on with the next one.
    if (in.select(kFieldFirstChunk + i, true)) {
      log("セーブデータのチャンク " + std::to_string(i) + " が見つかりません。");
      continue;
    }
    readChunk(in, log);
    in.endObject();
  }
  return false;
}

void CSaveChunks::readChunk(CSerializer& in, const Log& log) const {
  std::string id;
  std::uint32_t version = 0;
  if (in.select(kFieldId) || in.get(id) || in.select(kFieldVersion) || in.get(version)) {
    log("セーブデータのチャンクが壊れています。");
    return;
  }
  ISaveParticipant* participant = find(id);
  if (!participant) {
    log("セーブデータのチャンク \"" + id + "\" は読み込めません（未知のチャンク）。");
    return;
  }
  // Older or equal versions are read, with the stored version passed to readSave; only newer ones
  // are skipped.
  if (version > participant->saveVersion()) {
    log("セーブデータのチャンク \"" + id + "\" は新しい版 " + std::to_string(version) + " です（読めるのは " +
        std::to_string(participant->saveVersion()) + " まで）。読み込みません。");
    return;
  }
  std::string error;
  if (in.select(kFieldData, true)) {
    error = "データがありません";
  } else {
    participant->readSave(in, version, error);
    in.endObject();
  }
  // A non-empty error, from readSave or from a missing data object, is logged with the chunk id.
  if (!error.empty()) log("セーブデータのチャンク \"" + id + "\": " + error);
}

}  // namespace velmora
