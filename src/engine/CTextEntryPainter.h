// CTextEntryPainter: draws text entries and dialogs itself, as one picture over the
// whole stage (there is no native edit control or dialog inside the game window, and a
// separate window would not show in full screen). Text comes from an installed
// Japanese face through the glyph renderer; the picture is redrawn only when shown
// anew. Colours are fixed, like a system control's.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ITextEntryView.h"

namespace velmora {

class CFontRenderer;
class CStage;
class ILayer;
class ISurface;

class CTextEntryPainter : public ITextEntryView {
 public:
  static constexpr int kFontSize = 16;

  explicit CTextEntryPainter(CStage& stage);
  ~CTextEntryPainter() override;

  TRect<int> show(const TTextEntryLook& look) override;
  void hide() override;
  TDialogButtons dialogButtons() const override { return m_buttons; }

 private:
  struct TCanvas;
  void ensureFont();
  TRect<int> drawInline(TCanvas& canvas, const TTextEntryLook& look);
  TRect<int> drawField(TCanvas& canvas, const TTextEntryLook& look, std::uint32_t background);
  TRect<int> drawDialog(TCanvas& canvas, const TTextEntryLook& look);
  // Draws text and composition in one line inside box, scrolled so the caret shows;
  // returns the caret rectangle.
  TRect<int> drawEditLine(TCanvas& canvas, const TRect<int>& box, const TTextEntryLook& look,
                          std::uint32_t color, bool cursorMark);
  int textWidth(const std::string& utf8);
  int drawText(TCanvas& canvas, const std::string& utf8, int x, int y, std::uint32_t color,
               const TRect<int>& clip);

  CStage& m_stage;
  std::shared_ptr<CFontRenderer> m_font;
  std::shared_ptr<ILayer> m_layer;
  std::shared_ptr<ISurface> m_surface;
  TDialogButtons m_buttons;
};

}  // namespace velmora
