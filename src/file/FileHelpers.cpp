// Directory-creating writes over the platform's file-system boundary.
#include "file/FileHelpers.h"

#include "file/Charset.h"
#include "platform/FileSystem.h"

namespace velmora {

bool createFileForWrite(const std::string& path, std::FILE** out, int charset) {
  // Cleared first, so the caller sees null whenever the call fails.
  if (out != nullptr) *out = nullptr;
  const std::string name = createParentFolders(path, charset);
  std::FILE* stream = platform::openForWrite(name, charset);
  if (stream == nullptr) return true;
  // Without out, the file is still created or truncated, then closed at once.
  if (out != nullptr)
    *out = stream;
  else
    std::fclose(stream);
  return false;
}

std::string createParentFolders(const std::string& path, int charset) {
  std::string name = path;
  // Separators are normalised to "\" first; a trail byte is never taken for one.
  const char* const end = name.data() + name.size();
  // The separator pass runs first, so the directory pass below sees only "\". end stays valid
  // because the size never changes.
  for (char* p = name.data(); p < end;) {
    const std::size_t length = characterLength(charset, p, end);
    if (length == 1 && *p == '/') *p = '\\';
    p += length;
  }
  for (const char* p = name.data(); p < end;) {
    const std::size_t length = characterLength(charset, p, end);
    // "save/slot1/data.bin" creates "save" and then "save\slot1". A leading "\" is skipped so that
    // no empty name is created, and the results of makeDirectory are ignored, so folders that
    // already exist do not stop the walk.
    if (length == 1 && *p == '\\' && p != name.data())
      platform::makeDirectory(name.substr(0, static_cast<std::size_t>(p - name.data())), charset);
    p += length;
  }
  return name;
}

int removeFile(const std::string& path, int charset) {
  return platform::removeFile(path, charset);
}

int changeDirectory(const std::string& path, int charset) {
  return platform::changeDirectory(path, charset);
}

std::time_t getFileTime(const std::string& path, std::tm* out, int charset) {
  std::time_t time = 0;
  std::tm local{};
  // A nonzero result from the platform means failure, and 0 is returned with out left untouched.
  if (platform::fileModificationTime(path, charset, time, local)) return 0;
  if (out != nullptr) {
    *out = local;
    out->tm_yday = 0;
    out->tm_isdst = 0;
  }
  return time;
}

}  // namespace velmora
