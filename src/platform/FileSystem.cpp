// POSIX file-system adapter: name conversion, the case-insensitive fallback lookup with
// its cache of directory listings, and the open/create/remove calls built on them.
// A cached listing is trusted only while its directory keeps the same device, inode
// and modification time, and our own writes drop the listing of the parent directory.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Iconv.h"

namespace velmora::platform {

namespace {

// Charset codes as the engine numbers them (0 Shift_JIS, 1 EUC-JP, 2 UTF-8).
constexpr int kShiftJis = 0;
constexpr int kEucJp = 1;
// A game tree has far fewer directories; the bound only guards against runaway growth.
constexpr std::size_t kMaxListings = 4096;

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Escapes of on-disk bytes that have no counterpart in the engine charset.
constexpr unsigned char kEscape = 0xFF;

const char* iconvEncoding(int charset) {
  return charset == kShiftJis ? "CP932" : charset == kEucJp ? "EUC-JP" : nullptr;
}

// Converts all of text or nothing: false when any of it does not convert.
bool convertWhole(const std::string& text, const char* from, const char* to, std::string& out) {
  bool lossy = false;
  const auto markLossy = [&lossy](const char*, std::size_t) -> std::size_t {
    lossy = true;
    return 1;
  };
  return !iconvConvert(text, from, to, out, markLossy) && !lossy;
}

// True when the UTF-8 text reaches the charset and comes back unchanged.
bool convertsBothWays(const std::string& utf8, const char* encoding, std::string& converted) {
  std::string back;
  return convertWhole(utf8, "UTF-8", encoding, converted) &&
         convertWhole(converted, encoding, "UTF-8", back) && back == utf8;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// A name with bytes that do not convert gives "": dropping them would name another file.
// Escapes stand for bytes from 0x80 up only, so none can turn into a separator.
std::string nameToUtf8(const std::string& name, int charset) {
  const char* encoding = iconvEncoding(charset);
  if (encoding == nullptr || isAscii(name)) return name;
  std::string utf8, run, converted;
  for (std::size_t at = 0; at < name.size();) {
    if (static_cast<unsigned char>(name[at]) != kEscape) {
      run += name[at++];
      continue;
    }
    const int high = at + 2 < name.size() ? hexValue(name[at + 1]) : -1;
    const int low = at + 2 < name.size() ? hexValue(name[at + 2]) : -1;
    if (high < 0 || low < 0 || high < 8) return "";
    if (!convertWhole(run, encoding, "UTF-8", converted)) return "";
    utf8 += converted;
    utf8 += static_cast<char>(high * 16 + low);
    run.clear();
    at += 3;
  }
  if (!convertWhole(run, encoding, "UTF-8", converted)) return "";
  return utf8 + converted;
}

std::string foldCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string joinPath(const std::string& base, const std::string& component) {
  if (base.empty()) return component;
  if (base.back() == '/') return base + component;
  return base + "/" + component;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class DirectoryCache {
 public:
  // Finds the entry of directory whose name equals component case-insensitively; the
  // smallest such name wins when several differ only in case.
  bool find(const std::string& directory, const std::string& component, std::string& actual) {
    const std::string key = directory.empty() ? "." : directory;
    struct stat info;
    if (stat(key.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto listing = m_listings.find(key);
    if (listing == m_listings.end() || !listing->second.matches(info)) {
      if (m_listings.size() >= kMaxListings) m_listings.clear();
      listing = m_listings.insert_or_assign(key, readListing(key, info)).first;
    }
    const auto entry = listing->second.byFoldedName.find(foldCase(component));
    if (entry == listing->second.byFoldedName.end()) return false;
    actual = entry->second;
    return true;
  }

  void forget(const std::string& directory) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listings.erase(directory);
  }

  void clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listings.clear();
  }

 private:
  struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    std::unordered_map<std::string, std::string> byFoldedName;

    bool matches(const struct stat& info) const {
      return device == info.st_dev && inode == info.st_ino && modified.tv_sec == info.st_mtim.tv_sec &&
             modified.tv_nsec == info.st_mtim.tv_nsec;
    }
  };

  static Listing readListing(const std::string& directory, const struct stat& info) {
    Listing listing;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    std::vector<std::string> names;
    if (DIR* handle = opendir(directory.c_str())) {
      while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(handle);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) listing.byFoldedName.emplace(foldCase(name), name);
    return listing;
  }

  std::mutex m_mutex;
  std::unordered_map<std::string, Listing> m_listings;
};

DirectoryCache& directoryCache() {
  static DirectoryCache cache;
  return cache;
}

// The deepest existing ancestor of path, and where the components after it start.
std::size_t existingAncestor(const std::string& path, std::string& ancestor) {
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos;
       slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1)) {
    ancestor = slash == 0 ? "/" : path.substr(0, slash);
    if (exists(ancestor)) return slash + 1;
  }
  ancestor.clear();
  return 0;
}

std::string resolveNative(const std::string& native) {
  if (native.empty() || exists(native)) return native;
  // Only the components below the deepest existing ancestor need the listings.
  std::string base;
  std::size_t position = existingAncestor(native, base);
  while (position <= native.size()) {
    std::size_t slash = native.find('/', position);
    if (slash == std::string::npos) slash = native.size();
    const std::string component = native.substr(position, slash - position);
    const std::string exact = joinPath(base, component);
    std::string actual;
    if (component.empty() || component == "." || component == ".." || exists(exact)) {
      base = exact;
    } else if (directoryCache().find(base, component, actual)) {
      base = joinPath(base, actual);
    } else {
      // Nothing matches: the rest is kept as given (a file about to be created).
      return joinPath(base, native.substr(position));
    }
    if (slash == native.size()) break;
    position = slash + 1;
  }
  return base;
}

}  // namespace

std::string toNativePath(const std::string& name, int charset) {
  std::string path = nameToUtf8(name, charset);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string engineNameFromUtf8(const std::string& utf8, int charset) {
  const char* encoding = iconvEncoding(charset);
  std::string converted;
  if (encoding == nullptr || isAscii(utf8)) return utf8;
  if (convertsBothWays(utf8, encoding, converted)) return converted;
  std::string name;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    const std::string character = utf8.substr(at, length);
    if (isAscii(character) || convertsBothWays(character, encoding, converted)) {
      name += isAscii(character) ? character : converted;
    } else {
      for (const char byte : character) {
        static const char kDigits[] = "0123456789ABCDEF";
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80) {  // inside a broken sequence; ASCII always converts
          name += byte;
          continue;
        }
        name += static_cast<char>(kEscape);
        name += kDigits[value >> 4];
        name += kDigits[value & 0x0F];
      }
    }
    at += length;
  }
  return name;
}

std::string resolvePath(const std::string& name, int charset) {
  // An embedded NUL would silently cut the name short at the system call.
  if (name.find('\0') != std::string::npos) return "";
  return resolveNative(toNativePath(name, charset));
}

std::FILE* openForRead(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty()) return nullptr;
  const int descriptor = openRegularFile(path);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, "rb");
  if (stream == nullptr) close(descriptor);
  return stream;
}

int openRegularFile(const std::string& path) {
  // Opened without blocking: opening a FIFO for reading would otherwise wait for a
  // writer for ever. Directories, FIFOs and devices are not files to read here.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

std::FILE* openForWrite(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty()) return nullptr;
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  directoryCache().forget(parentOf(path));
  return stream;
}

int makeDirectory(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty()) return 0;
  const bool made = mkdir(path.c_str(), 0755) == 0;
  if (made) directoryCache().forget(parentOf(path));
  return (made || errno == EEXIST) ? 0 : -1;
}

int removeFile(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty() || unlink(path.c_str()) != 0) return -1;
  directoryCache().forget(parentOf(path));
  return 0;
}

bool isSameFile(const std::string& first, const std::string& second, int charset) {
  const std::string firstPath = resolvePath(first, charset);
  const std::string secondPath = resolvePath(second, charset);
  struct stat firstInfo, secondInfo;
  if (firstPath.empty() || secondPath.empty() || stat(firstPath.c_str(), &firstInfo) != 0 ||
      stat(secondPath.c_str(), &secondInfo) != 0)
    return false;
  return firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
}

int changeDirectory(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty() || chdir(path.c_str()) != 0) return -1;
  return 0;
}

bool fileModificationTime(const std::string& name, int charset, std::time_t& time, std::tm& local) {
  std::FILE* stream = openForRead(name, charset);
  if (stream == nullptr) return true;
  struct stat info;
  const bool failed = fstat(fileno(stream), &info) != 0;
  std::fclose(stream);
  if (failed) return true;
  time = info.st_mtime;
  return localtime_r(&time, &local) == nullptr;
}

void clearDirectoryCache() {
  directoryCache().clear();
}

void forgetDirectoryListing(const std::string& path) {
  directoryCache().forget(parentOf(path));
}

bool makeParentDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) == 0)
      directoryCache().forget(parentOf(folder));
    else if (errno != EEXIST)
      return true;
  }
  return false;
}

}  // namespace velmora::platform
