// CFont: the interface of the three font kinds (FreeType font, rendered font, system
// font). A font turns one character code into a GlyphBitmap; create may be called any
// number of times and each call replaces the face. Every fallible call returns true on
// failure and leaves a short reason in lastError() for the renderer's log line.
#pragma once

#include <cstdint>
#include <string>

#include "text/GlyphBitmap.h"

namespace velmora {

class CFont {
 public:
  // The character set the renderer passes to create (the Shift_JIS character set).
  static constexpr int kRendererCharset = 128;

  explicit CFont(CharsetMode mode) : m_charsetMode(mode) {}
  virtual ~CFont() = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  virtual bool create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) = 0;
  virtual CharsetMode getCharsetMode() const { return m_charsetMode; }
  virtual void setCharsetMode(CharsetMode mode) { m_charsetMode = mode; }
  virtual bool getGlyph(std::uint32_t code, GlyphBitmap& glyph) = 0;
  virtual std::uint8_t getSize() const { return m_size; }
  virtual int getStrikeoutSize() const { return m_strikeoutSize; }
  virtual int getStrikeoutPosition() const { return m_strikeoutPosition; }
  virtual int getUnderscoreSize() const { return m_underscoreSize; }
  virtual int getUnderscorePosition() const { return m_underscorePosition; }

  // What the font is, for log lines ("FreeType font", ...).
  virtual const char* kindName() const = 0;
  // Why the last create failed; empty after a success.
  const std::string& lastError() const { return m_lastError; }

 protected:
  // Sets lastError and returns true (failure), for `return fail("...")`.
  bool fail(std::string reason) {
    m_lastError = std::move(reason);
    return true;
  }
  void setLineMetrics(int strikeoutSize, int strikeoutPosition, int underscoreSize, int underscorePosition) {
    m_strikeoutSize = strikeoutSize;
    m_strikeoutPosition = strikeoutPosition;
    m_underscoreSize = underscoreSize;
    m_underscorePosition = underscorePosition;
  }

  CharsetMode m_charsetMode;
  std::uint8_t m_size = 0;
  int m_strikeoutSize = 0;
  int m_strikeoutPosition = 0;
  int m_underscoreSize = 0;
  int m_underscorePosition = 0;
  std::string m_lastError;
};

}  // namespace velmora
