// CBackLog: the pages of text the player has read, kept as the tags that made them (the
// page record with the font stack at the page's start), not as pixels, and shown again
// by replaying those tags into a linkable text layer: one page at a time in a message
// layer bound to the backlog, stepping to older and newer pages with the four backlog
// text tweens. Text between "voice" and "/voice" (or, for voices recorded apart from the
// text, the whole page) becomes a link that plays the voice again.
// Invariants: at most kMaxPages pages are held (the oldest goes first), which bounds the
// memory however long a game runs; the displayed index is -1 or a valid page.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TRect.h"
#include "save/ISerializable.h"
#include "script/CScriptBlock.h"
#include "text/CFontProperty.h"
#include "text/CTextLayer.h"

namespace velmora {

class CLinkableTextLayer;

class CBackLog : public ISerializable {
 public:
  // 101 pages: a page more than the hundred a player can step back through.
  static constexpr std::size_t kMaxPages = 101;
  enum TweenKind : int { DOWN_IN, DOWN_OUT, UP_IN, UP_OUT, TWEEN_KIND_COUNT };
  // Plays a voice block again (through the sound unit).
  using VoicePlayer = std::function<void(const CScriptBlock& voice)>;

  class CPage : public ISerializable {
   public:
    float left = 0, top = 0, right = 0, bottom = 0;
    std::string annotation;
    float offset = 0;
    std::vector<CScriptBlock> blocks;
    std::vector<CFontProperty> fonts;  // the font stack as the page began
    std::vector<CScriptBlock> voices;  // voices recorded apart from the text

    void serialize(CSerializer& serializer) const override;
    void deserialize(CSerializer& serializer) override;

   private:
    template <class Self, class Fields>
    static void describeFields(Self& self, Fields& fields);
  };

  // Adds a finished page; false (nothing added) when it printed no text. Without
  // includeFont the font tags are left out, so the page shows in its starting font.
  bool addPage(std::vector<CScriptBlock> blocks, std::vector<CFontProperty> fonts, bool includeFont,
               std::string annotation, const TRect<float>& bounds, std::vector<CScriptBlock> voices = {});
  std::size_t size() const { return m_pages.size(); }
  const CPage& page(std::size_t index) const { return m_pages[index]; }
  // False (nothing changed) while a page is displayed.
  bool clear();
  // The tags of a page as text: with allFonts its starting font stack first.
  std::vector<std::string> pageTags(std::size_t index, bool allFonts) const;

  // Replays a page into a text layer (its text is cleared first).
  void renderPage(std::size_t index, CLinkableTextLayer& text) const;
  void setVoicePlayer(VoicePlayer player) { m_voicePlayer = std::move(player); }

  // --- The bound presentation: one page at a time in a message layer's text layer.
  // False when there is no page to show (the backlog then does not open).
  bool open(std::shared_ptr<CLinkableTextLayer> text);
  // Steps to the older page; false at the oldest page (nothing changes).
  bool older();
  // Steps to the newer page; false when the newest page is shown (the caller closes).
  bool newer();
  void close();
  bool isOpen() const { return m_bound != nullptr; }
  int displayed() const { return m_displayed; }

  CTextLayer::TweenList& tweens(TweenKind kind) { return m_tweens[kind]; }
  float marginTop = 0, marginMiddle = 0, marginBottom = 0;

  // Fields: 1 the pages, 2-4 the margins, 5-8 the tween lists.
  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;

 private:
  template <class Self, class Fields>
  static void describeFields(Self& self, Fields& fields);
  void show(int index, TweenKind outKind, TweenKind inKind);

  std::vector<CPage> m_pages;
  std::array<CTextLayer::TweenList, TWEEN_KIND_COUNT> m_tweens;
  std::shared_ptr<CLinkableTextLayer> m_bound;
  int m_displayed = -1;
  VoicePlayer m_voicePlayer;
};

}  // namespace velmora
