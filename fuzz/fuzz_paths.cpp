// Fuzzes the name and text helpers: path splitting, normalisation, URL parsing, the
// multi-byte searches, encoding conversion and detection, and the binary stream. The
// first byte picks the charset; the rest is the text. Path pieces must put the path
// back together exactly, and an on-disk name must come back from its engine form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/CBinaryStream.h"
#include "file/CFileName.h"
#include "file/CUrl.h"
#include "file/Charset.h"
#include "file/TextEncoding.h"
#include "platform/FileSystem.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}

void checkFileName(const std::string& text, int charset) {
  velmora::CFileName name(text);
  name.setCharset(charset);
  const std::string directory = name.directory();
  const std::string file = name.fileName();
  require(name.directoryWithSeparator() + file == text || (directory.empty() && file.size() < text.size()));
  const std::string base = name.baseName();
  const std::string extension = name.extension();
  require(base == file || base + "." + extension == file);
  name.normalize(text);
}

void checkStream(const std::string& text) {
  velmora::CBinaryStream stream(7);
  for (std::size_t at = 0; at < text.size(); at += 5) {
    const std::string piece = text.substr(at, 5);
    stream.write(piece.data(), static_cast<int>(piece.size()));
  }
  const auto memory = stream.toMemory();
  require(text.empty() ? memory == nullptr : memory->size() == static_cast<int>(text.size()));
  stream.attach(memory);
  std::string back(text.size(), '\0');
  for (std::size_t at = 0; at < text.size(); at += 3) {
    const int count = static_cast<int>(std::min<std::size_t>(3, text.size() - at));
    require(!stream.read(&back[at], count));
  }
  require(back == text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int charset = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  checkFileName(text, charset);
  velmora::CUrl url(text);
  require(url.path().empty() || url.path()[0] == '/');
  const auto fields = velmora::splitText(charset, text, "\\/,");
  std::size_t joined = fields.size() - 1;
  for (const auto& field : fields) joined += field.size();
  require(joined == text.size());
  velmora::findBytes(charset, text, "\\");
  require(velmora::toLowerAscii(charset, velmora::toUpperAscii(charset, text)).size() == text.size());
  for (int to = velmora::EncodingShiftJis; to <= velmora::EncodingUtf16; ++to)
    velmora::convertEncoding(text, charset, to);
  velmora::detectEncoding(text);
  std::string onDisk = text;
  std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
  require(velmora::platform::toNativePath(velmora::platform::engineNameFromUtf8(text, charset), charset) ==
          onDisk);
  velmora::platform::toNativePath(text, charset);
  checkStream(text);
  return 0;
}
