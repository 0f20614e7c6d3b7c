// Name resolution through loose files and pack archives, the archive registry, and
// reading of archived entries with on-the-fly unscrambling.
#include "file/CPackFile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_set>

#include "file/CPackIndex.h"
#include "file/Charset.h"
#include "save/CSerializer.h"

namespace velmora {

namespace {

// The process-wide archive registry. Archive loads happen under the lock, and a
// registered record is never changed, so readers of open entries need no lock.
struct Registry {
  // Recursive because loadArchive calls itself for patch volumes, and openResolved and
  // openInArchive already hold the lock when they call it.
  std::recursive_mutex mutex;
  std::unordered_map<std::string, CPackFile::PackFileInfoPtr> archives;
  // Names that no archive held. Only names containing a backslash are added, and the set spares a
  // later open of the same name the search on disk. Only clearCache empties it.
  std::unordered_set<std::string> missing;
  std::string rootName = "root.pfs";
};

// A function-local static, built on first use, so the registry exists whenever a caller first
// needs it, whatever the order of static initialization.
Registry& registry() {
  static Registry instance;
  return instance;
}

class CVolumeSource : public CPackIndex::ISource {
 public:
  explicit CVolumeSource(const platform::RandomAccessFile& file) : m_file(file) {}
  std::uint64_t size() override { return m_file.size(); }
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    // Follows the ISource rule that true means failure, so a short read fails just as an error
    // does.
    return m_file.readAt(offset, buffer, count) != static_cast<long long>(count);
  }

 private:
  const platform::RandomAccessFile& m_file;
};

// Splits at "\" without ever taking the trail byte of a double-byte character for one.
std::vector<std::string> splitComponents(const std::string& name, int charset) {
  // Starts with one empty part so that text before the first backslash has a place. "a\b" gives
  // "a" and "b", and a trailing backslash leaves an empty last part.
  std::vector<std::string> parts(1);
  const char* const end = name.data() + name.size();
  for (const char* p = name.data(); p < end;) {
    // characterLength uses the charset to decide whether p starts a multi-byte character; only a
    // one-byte character can be a separator.
    const std::size_t length = characterLength(charset, p, end);
    if (length == 1 && *p == '\\')
      parts.emplace_back();
    else
      parts.back().append(p, length);
    p += length;
  }
  return parts;
}

// Rejoins parts [from, to) with backslashes; from == to yields "".
std::string joinComponents(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t i = from; i < to; ++i) {
    if (i != from) joined += '\\';
    joined += parts[i];
  }
  return joined;
}

// Accepts an empty record, so callers can pass loadArchive's result directly.
const CPackFile::CFileInfo* findEntry(const CPackFile::PackFileInfoPtr& archive, const std::string& name) {
  if (!archive) return nullptr;
  const auto found = archive->entries.find(name);
  return found == archive->entries.end() ? nullptr : &found->second;
}

}  // namespace

// --- CFileInfo ------------------------------------------------------------------

namespace {
// One field list drives both writer and reader, so the saved order cannot differ between them;
// CPackWriter's non-tabled index writes the same three fields in this order.
template <class Self, class Fields>
void describeFileInfo(Self& self, Fields& fields) {
  fields(0, self.volume);
  fields(0, self.offset);
  fields(0, self.size);
}
}  // namespace

void CPackFile::CFileInfo::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFileInfo(*this, writer);
}

void CPackFile::CFileInfo::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFileInfo(*this, reader);
}

// --- Registry -------------------------------------------------------------------

void CPackFile::clearCache() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Only the registry's references go; records held by open files survive through their shared
  // pointers.
  r.archives.clear();
  r.missing.clear();
}

void CPackFile::setRootArchiveName(const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.rootName = name;
}

std::string CPackFile::rootArchiveName() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.rootName;
}

CPackFile::PackFileInfoPtr CPackFile::loadArchive(const std::string& name, bool isVolume) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  const auto known = r.archives.find(name);
  // Each archive is read from disk at most once until clearCache. A failed load is not remembered,
  // so it is tried again on the next request.
  if (known != r.archives.end()) return known->second;

  auto file = platform::RandomAccessFile::open(name, m_charset);
  if (!file) return {};
  auto record = std::make_shared<CPackFileInfo>();
  record->name = name;
  CVolumeSource source(*file);
  // read returns true for an unreadable archive, and such a name is not registered.
  if (CPackIndex::read(source, *record)) return {};
  record->file = std::move(file);

  if (!isVolume) {
    // Every number is tried: volumes may have gaps. A later volume replaces entries of
    // the archive and of earlier volumes, and keeps its own file as their volume.
    char suffix[16];
    // Each volume load recurses with isVolume set, which registers the volume under its own name
    // so openEntry can later find it through an entry's volume field. For example, entries of
    // "data.pfs.002" overwrite those from "data.pfs" and "data.pfs.001".
    for (int n = 0; n <= 999; ++n) {
      std::snprintf(suffix, sizeof suffix, ".%03d", n);
      const PackFileInfoPtr volume = loadArchive(name + suffix, true);
      if (!volume) continue;
      try {
        for (const auto& [entryName, info] : volume->entries) record->entries[entryName] = info;
      } catch (const std::bad_alloc&) {
        // Volumes loaded before the failure stay registered; the archive itself does not.
        return {};  // the archive with its volumes does not fit in memory
      }
    }
  }
  // Registered only after all volumes are merged, so a lookup never sees a half-merged record.
  r.archives[name] = record;
  return record;
}

bool CPackFile::listArchive(const std::string& archive, std::vector<std::string>& names) {
  const PackFileInfoPtr record = loadArchive(archive);
  // True signals failure, and names is then left untouched.
  if (!record) return true;
  names.clear();
  names.reserve(record->entries.size());
  for (const auto& entry : record->entries) names.push_back(entry.first);
  // Entries live in an unordered map, so sorting gives a stable order.
  std::sort(names.begin(), names.end());
  return false;
}

// --- Opening --------------------------------------------------------------------

CPackFile::~CPackFile() = default;

std::shared_ptr<CFile> CPackFile::clone(bool copyState) const {
  auto copy = std::make_shared<CPackFile>();
  // Without copyState the copy is a fresh, closed file with the default charset and raw flag.
  if (copyState) copyStateTo(*copy);
  return copy;
}

void CPackFile::copyStateTo(CPackFile& other) const {
  other.setCharset(m_charset);
  other.m_raw = m_raw;
  if (m_archive) {
    other.close();
    // The record is shared, not reloaded, so the copy reads the same bytes even after clearCache.
    // Because close reset the copy's m_position, the copy starts at position 0 of the entry.
    other.m_entry = m_entry;
    other.m_archive = m_archive;
    other.m_name = m_name;
  } else if (isOpen()) {
    // A loose file is reopened by name and goes through the full resolution again.
    other.openResolved(m_name);
  }
}

bool CPackFile::open(const char* name) {
  if (name == nullptr) {
    close();
    // A null name only closes the file and returns true, as for any name not found.
    return true;
  }
  return openResolved(name);
}

bool CPackFile::openResolved(std::string name) {
  close();
  for (char& c : name)
    if (c == '/') c = '\\';
  const bool hasSeparator = name.find('\\') != std::string::npos;

  if (!openStream(name)) {
    const int length = CFile::size();
    // For a loose file the entry spans the whole file from offset 0 with no volume, so read, seek
    // and tell bound positions by its size. A negative size becomes 0.
    m_entry = CFileInfo("", 0, length < 0 ? 0u : static_cast<std::uint32_t>(length));
    m_archive.reset();
    return false;
  }

  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // The root archive is consulted before any archive named by a directory.
  if (const CFileInfo* info = findEntry(loadArchive(rootArchiveName()), name)) return openEntry(name, *info);
  // A bare name cannot lie in a directory-named archive, and a name already searched in vain is
  // not searched again.
  if (!hasSeparator || r.missing.count(name) != 0) return true;
  CFileInfo found;
  // The first pass uses only archives already in the registry; the second loads candidates from
  // disk. findInArchives returns false on success, hence the negations.
  if (!findInArchives(name, false, found) || !findInArchives(name, true, found))
    return openEntry(name, found);
  r.missing.insert(name);
  return true;
}

bool CPackFile::openInArchive(const std::string& archive, const std::string& entryName) {
  close();
  // loadArchive and openEntry both use the registry, so one lock spans the whole lookup.
  std::lock_guard<std::recursive_mutex> lock(registry().mutex);
  const CFileInfo* info = findEntry(loadArchive(archive), entryName);
  return info == nullptr || openEntry(entryName, *info);
}

// Tries the archives named by each leading run of directories, shortest first:
// "bg\sky.png" may be "sky.png" of "bg" or "bg.pfs". Returns true when none has it.
bool CPackFile::findInArchives(const std::string& name, bool loadFromDisk, CFileInfo& found) {
  Registry& r = registry();
  const std::vector<std::string> parts = splitComponents(name, m_charset);
  // k stops before the last part, so the remainder always holds at least the file name.
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const std::string prefix = joinComponents(parts, 0, k);
    PackFileInfoPtr archive;
    if (loadFromDisk) {
      archive = loadArchive(prefix);
      // For "bg\sky.png", "bg" is tried and then "bg.pfs", and "sky.png" is looked up in whichever
      // loads.
      if (!archive) archive = loadArchive(prefix + ".pfs");
    } else {
      // Without loading, only registered records count, so this pass touches no disk.
      auto known = r.archives.find(prefix);
      if (known == r.archives.end()) known = r.archives.find(prefix + ".pfs");
      if (known != r.archives.end()) archive = known->second;
    }
    if (const CFileInfo* info = findEntry(archive, joinComponents(parts, k, parts.size()))) {
      found = *info;
      return false;
    }
  }
  return true;
}

// Both callers hold the registry lock when they call this. The entry's volume may be a patch
// volume rather than the archive searched, so its record is looked up by name. Returns false on
// success.
bool CPackFile::openEntry(const std::string& requested, const CFileInfo& info) {
  Registry& r = registry();
  const auto volume = r.archives.find(info.volume);
  if (volume == r.archives.end() || !volume->second->file) return true;
  // Any loose stream from an earlier open is closed; from here on, isOpen rests on m_archive.
  closeStream();
  m_entry = info;
  m_archive = volume->second;
  m_position = 0;
  m_name = requested;
  return false;
}

// --- Reading --------------------------------------------------------------------

void CPackFile::resetEntry() {
  m_entry = CFileInfo();
  m_archive.reset();
  m_position = 0;
}

int CPackFile::close() {
  if (m_archive) {
    resetEntry();
    m_name.clear();
    return 0;
  }
  // Only a loose stream needs CFile::close; an archived entry holds no stream of its own.
  const int result = CFile::close();
  resetEntry();
  return result;
}

int CPackFile::read(void* buffer, unsigned count) {
  const int position = tell();
  if (position < 0 || buffer == nullptr) return 0;
  // A valid tell never exceeds size, so left cannot wrap. With size 100, position 90 and count 50,
  // 10 bytes are read.
  const unsigned left = m_entry.size - static_cast<unsigned>(position);
  if (count > left) count = left;
  if (count == 0) return 0;
  if (!m_archive) return CFile::read(buffer, count);
  const long long got =
      m_archive->file->readAt(m_entry.offset + static_cast<std::uint64_t>(position), buffer, count);
  if (got <= 0) return 0;
  // Advances only by what arrived, so a short read leaves the position at the first byte not read.
  m_position += got;
  // The key phase counts from the entry's first byte, not the file's, matching CPackWriter, which
  // scrambles each entry from key position 0. A read from position 25 starts at key byte 5.
  if (m_archive->scrambled && !m_raw)
    CPackIndex::scramble(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(got), m_archive->key,
                         static_cast<std::uint64_t>(position));
  return static_cast<int>(got);
}

// Positions are kept relative to the entry. Absolute ones (entry start + position) that
// fall before the start of the file are refused as a file seek would refuse them.
int CPackFile::seek(int offset, int origin) {
  if (!isOpen()) return -1;
  const long long size = m_entry.size;
  long long current = m_position;
  // A loose file's position lives in its stream.
  if (!m_archive) current = static_cast<long long>(std::ftell(m_stream));
  long long target = 0;
  switch (origin) {
    case 0:
      // Origins 0, 1 and 2 follow SEEK_SET, SEEK_CUR and SEEK_END.
      target = offset;
      break;
    case 2:
      target = size + offset;
      break;
    case 1:
      target = current + offset;
      // A relative move may not leave the entry; it then changes nothing.
      if (target < 0 || target > size) return 0;
      break;
    default:
      return -1;
  }
  if (static_cast<long long>(m_entry.offset) + target < 0) return -1;
  // A loose file has entry offset 0, so target is its file position and must fit in an int for
  // CFile::seek.
  if (!m_archive) return target > 0x7FFFFFFF ? -1 : CFile::seek(static_cast<int>(target), 0);
  m_position = target;
  return 0;
}

int CPackFile::tell() {
  if (!isOpen()) return -1;
  const long long position = m_archive ? m_position : static_cast<long long>(std::ftell(m_stream));
  // An out-of-range position reads as an error, which makes read return 0.
  if (position < 0 || position > static_cast<long long>(m_entry.size)) return -1;
  return static_cast<int>(position);
}

int CPackFile::size() {
  // A loose file reports the size captured in m_entry at open, not its current length.
  return isOpen() ? static_cast<int>(m_entry.size) : -1;
}

std::string CPackFile::archiveName() const {
  return m_archive ? m_archive->name : std::string();
}

}  // namespace velmora
