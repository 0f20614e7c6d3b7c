// Helpers of the font tests: the committed test fonts, a file factory over a folder, a
// fontconfig configuration of the tests' own, a capture of the text log, and a writer
// of ".rft" files that lays out its slot table from its own copy of the code ranges.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "file/CFile.h"
#include "platform/FontCatalog.h"
#include "render/CPng.h"
#include "render/CSurface.h"
#include "text/CSystemFont.h"
#include "text/TextLog.h"

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string demoFontFolder() {
  return std::string(VELMORA_SOURCE_DIR) + "/games/demo/fonts";
}
inline std::string gothicFontPath() {
  return demoFontFolder() + "/velmora-gothic.ttf";
}

// A folder of files written by one test, removed with it.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("velmora-text-" + std::to_string(std::random_device()()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string path() const { return m_path.string(); }
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::filesystem::path path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

 private:
  std::filesystem::path m_path;
};

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens names inside one folder ("\" separators allowed), as the game's files would be.
class FolderFile : public CFile {
 public:
  explicit FolderFile(std::string folder) : m_folder(std::move(folder)) {}
  bool open(const char* name) override {
    if (name == nullptr) return true;
    std::string relative = name;
    for (char& c : relative)
      if (c == '\\') c = '/';
    return openStream(m_folder + "/" + relative);
  }

 private:
  std::string m_folder;
};

class FolderFactory : public CFileFactory {
 public:
  explicit FolderFactory(std::string folder) : m_folder(std::move(folder)) {}
  std::shared_ptr<CFile> create() override { return std::make_shared<FolderFile>(m_folder); }

 private:
  std::string m_folder;
};

// Lines of the text log while alive.
class LogCapture {
 public:
  LogCapture() {
    m_previous = setTextLogSink([this](int level, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { setTextLogSink(m_previous); }
  bool contains(const std::string& part) const {
    for (const auto& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  TextLogSink m_previous;
};

// Points fontconfig at the installed test package's faces and the committed faces
// only, so that system-face results do not depend on the machine.
inline void useTestFontConfiguration() {
  static bool configured = false;
  static TempFolder folder;
  if (!configured) {
    configured = true;
    const std::string conf =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "  <dir>/usr/share/fonts/truetype/vlgothic</dir>\n  <dir>" +
        demoFontFolder() + "</dir>\n  <cachedir>" + folder.path() + "/cache</cachedir>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", folder.write("fonts.conf", Bytes(conf.begin(), conf.end())).c_str(), 1);
    platform::reloadFontCatalog();
    CSystemFont::forgetInstalledFaces();
  }
}

// A grey PNG of w x h whose pixels are value(x, y).
template <typename F>
Bytes greyPng(int w, int h, F value) {
  CSurface surface;
  surface.createPixels(w, h, ISurface::FORMAT_GREY, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) surface.getRow(y)[x] = std::uint8_t(value(x, y));
  Bytes out;
  CPng::savePng(surface, out, 6);
  return out;
}

// Writes ".rft" files: the magic, one (offset, length) slot per code of the format's
// ranges, then the entries. Ranges are this writer's own copy of the file format.
class RftWriter {
 public:
  RftWriter(std::string magic, bool utf8Ranges) : m_magic(std::move(magic)), m_utf8(utf8Ranges) {}
  void add(std::uint32_t code, Bytes entry) { m_entries[code] = std::move(entry); }
  void header(const std::string& text) { add(0, Bytes(text.begin(), text.end())); }

  Bytes build() const {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = rangesOf();
    std::vector<std::uint32_t> codes;
    for (const auto& [first, last] : ranges)
      for (std::uint32_t c = first; c <= last; ++c) codes.push_back(c);
    Bytes out(m_magic.begin(), m_magic.end());
    std::uint32_t dataAt = std::uint32_t(4 + 8 * codes.size());
    Bytes data;
    for (std::uint32_t code : codes) {
      const auto entry = m_entries.find(code);
      const std::uint32_t length = entry == m_entries.end() ? 0 : std::uint32_t(entry->second.size());
      put32(out, length ? dataAt + std::uint32_t(data.size()) : 0);
      put32(out, length);
      if (length) data.insert(data.end(), entry->second.begin(), entry->second.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rangesOf() const {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> sjisTail = {
        {0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
    if (m_magic == "rft0")
      return {{0x21, 0x7E}, {0xA1, 0xDF}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
    if (m_magic != "rft3") return sjisTail;
    if (m_utf8) return {{0, 0}, {0x21, 0x7E}, {0x80, 0xD7FF}, {0xE000, 0xFFFF}};
    auto ranges = sjisTail;
    ranges.insert(ranges.begin(), {0, 0});
    return ranges;
  }
  static void put32(Bytes& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(std::uint8_t(v >> s));
  }

  std::string m_magic;
  bool m_utf8;
  std::map<std::uint32_t, Bytes> m_entries;
};

}  // namespace velmora::test
