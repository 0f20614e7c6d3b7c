// CRenderedFontFile: a window onto one glyph entry of a pre-rendered font (".rft").
// The file starts with a magic ("rft0" to "rft3") and a table of (u32 offset, u32 length)
// slots, one per code of the format's code ranges; each entry is an image file. Reads
// are clamped to the entry and positions are relative to its start. The charset decision
// of an "rft3" file (its header entry's CHARSET) is read once per file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "file/CFile.h"

namespace velmora {

class CRenderedFontFile : public CFile {
 public:
  enum Format : int { FORMAT_RFT0 = 0, FORMAT_RFT1 = 1, FORMAT_RFT2 = 2, FORMAT_RFT3 = 3 };

  explicit CRenderedFontFile(std::shared_ptr<CFileFactory> factory);

  // Opens name (else name + ".rft") through the factory, checks the magic and places the
  // window on the entry of code. True on failure (no file, bad magic, code outside every
  // range, a slot pointing outside the file).
  bool open(const std::string& name, std::uint32_t code);
  // Without a code there is no entry to show.
  bool open(const char* name) override;
  int read(void* buffer, unsigned count) override;
  int seek(int offset, int origin) override;
  int tell() override;
  int size() override { return isOpen() ? int(m_length) : -1; }
  int close() override;
  bool isOpen() const override { return m_file != nullptr; }
  std::shared_ptr<CFile> clone(bool copyState) const override;

  int getFormat() const { return m_format; }
  bool isColor() const { return m_color; }

  // The slot index of code in a format's ranges, or -1 (for "rft3", utf8 picks the
  // Unicode ranges); exposed for the tests' writer and the fuzz target.
  static long slotIndex(int format, bool utf8, std::uint32_t code);
  // The number of slots of a format.
  static long slotCount(int format, bool utf8);
  // Forgets the remembered "rft3" charset decisions (tests).
  static void forgetCharsetDecisions();

 private:
  bool openFile(const std::string& name);
  bool readMagic();
  bool decideUtf8(bool& utf8);
  bool readSlot(long slot, std::uint32_t& offset, std::uint32_t& length);

  std::shared_ptr<CFileFactory> m_factory;
  std::shared_ptr<CFile> m_file;
  std::string m_openedName;
  std::uint32_t m_start = 0;
  std::uint32_t m_length = 0;
  long m_position = 0;  // relative to the entry start
  int m_format = -1;
  bool m_color = false;
};

}  // namespace velmora
