// CTextEntry: the editing state of a one-line text entry: the finished text with its
// caret and the input method's open composition with its own caret. Texts are UTF-8;
// whatever arrives (input method, paste) is cleaned first: bytes that form no valid
// UTF-8 character and control characters are dropped, so the text is always valid
// UTF-8 and the caret always stands on a character boundary.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

class CTextEntry {
 public:
  // Editing keys a text field offers.
  enum Key { BACKSPACE, DELETE, LEFT, RIGHT, HOME, END };

  static std::string cleanUtf8(const std::string& text);
  static std::size_t countCharacters(const std::string& utf8);
  // Byte offset of the character with index (clamped to the end).
  static std::size_t byteOffset(const std::string& utf8, std::size_t index);

  void setText(const std::string& text);
  const std::string& text() const { return m_text; }
  std::size_t caret() const { return m_caret; }  // byte offset in text
  // A finished string from the input method (or a paste) goes in at the caret; it ends
  // an open composition.
  void commit(const std::string& text);
  // The composition becomes text with its caret at character caret (clamped); an
  // empty text ends it.
  void compose(const std::string& text, int caret);
  bool compositionOpen() const { return !m_composition.empty(); }
  const std::string& composition() const { return m_composition; }
  std::size_t compositionCaret() const { return m_compositionCaret; }  // byte offset
  // Applies an editing key; false when it changed nothing. Keys are ignored while a
  // composition is open: they belong to the input method then.
  bool press(Key key);

 private:
  std::size_t previousBoundary(std::size_t offset) const;
  std::size_t nextBoundary(std::size_t offset) const;

  std::string m_text;
  std::size_t m_caret = 0;
  std::string m_composition;
  std::size_t m_compositionCaret = 0;
};

}  // namespace velmora
