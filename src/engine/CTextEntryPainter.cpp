// Drawing of text entries and dialogs into one picture over the stage.
#include "engine/CTextEntryPainter.h"

#include <algorithm>

#include "display/CLayer.h"
#include "display/CStage.h"
#include "file/Charset.h"
#include "platform/FontCatalog.h"
#include "render/CSurfaceLock.h"
#include "render/IGraphicsRenderer.h"
#include "text/CFontRenderer.h"
#include "text/CSystemFont.h"

namespace velmora {

namespace {
// The face the message text uses by default, found among the installed fonts.
const char* const kFace = "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
// Colours are packed ARGB with alpha in the top byte, as blendPixel reads them; all are opaque
// except kInlineBack, whose partial alpha lets the stage show through the inline band.
constexpr std::uint32_t kPanel = 0xFFF0F0F0;
constexpr std::uint32_t kBorder = 0xFF7A7A7A;
constexpr std::uint32_t kFocus = 0xFF0078D7;
constexpr std::uint32_t kTitleBar = 0xFF2B579A;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kInlineBack = 0xB0000000;
// The height of one text line is the font size plus four, 20 pixels with the 16-pixel font; title
// bars, the inline band and edit lines are measured in it.
constexpr int kLineHeight = CTextEntryPainter::kFontSize + 4;

// The message text's default face when it is installed, else the first installed face
// that covers Japanese, else the default face (which then draws no glyphs, logged once).
std::string chooseFace() {
  // Two passes are made so that an exact match on the default face wins even when a
  // Japanese-capable face comes earlier in the list.
  const std::vector<platform::InstalledFamily>& families = platform::installedFamilies();
  for (const platform::InstalledFamily& family : families)
    if (family.name == kFace) return kFace;
  for (const platform::InstalledFamily& family : families)
    if (family.japanese) return family.name;
  return kFace;
}
}  // namespace

// Wraps the locked surface and its size; every drawing call ends in blendPixel, which clips per
// pixel, so callers may pass rectangles that lie partly off the picture.
struct CTextEntryPainter::TCanvas {
  ISurface& surface;
  int width, height;

  void blendPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* pixel = surface.getRow(y) + x * 4;
    // Source-over blend onto a pixel stored without premultiplication: outAlpha = a +
    // old*(255-a)/255, and each channel is the alpha-weighted mix divided by outAlpha. For
    // example, 0xB0000000 over a cleared pixel gives alpha 176 and black, and over an opaque pixel
    // the alpha stays 255.
    const unsigned alpha = argb >> 24;
    // The low byte goes to pixel[0], so the surface bytes run blue, green, red, with alpha in
    // pixel[3].
    const std::uint8_t channels[3] = {std::uint8_t(argb), std::uint8_t(argb >> 8), std::uint8_t(argb >> 16)};
    const unsigned oldAlpha = pixel[3];
    const unsigned outAlpha = alpha + oldAlpha * (255 - alpha) / 255;
    for (int c = 0; c < 3; ++c) {
      const unsigned mixed = channels[c] * alpha + pixel[c] * oldAlpha * (255 - alpha) / 255;
      // A result with zero alpha would divide by zero, so it is stored as black.
      pixel[c] = std::uint8_t(outAlpha == 0 ? 0 : mixed / outAlpha);
    }
    pixel[3] = std::uint8_t(outAlpha);
  }
  // Both bounds are inclusive; frame places its bottom and right strips at bottom - thickness + 1
  // and right - thickness + 1 to match.
  void fill(const TRect<int>& rect, std::uint32_t argb) {
    for (int y = rect.top; y <= rect.bottom; ++y)
      for (int x = rect.left; x <= rect.right; ++x) blendPixel(x, y, argb);
  }
  // The border lies inside rect: thickness 2 on a button covers its two outermost columns and rows
  // on each side.
  void frame(const TRect<int>& rect, std::uint32_t argb, int thickness = 1) {
    fill(TRect<int>(rect.left, rect.top, rect.width, thickness), argb);
    fill(TRect<int>(rect.left, rect.bottom - thickness + 1, rect.width, thickness), argb);
    fill(TRect<int>(rect.left, rect.top, thickness, rect.height), argb);
    fill(TRect<int>(rect.right - thickness + 1, rect.top, thickness, rect.height), argb);
  }
};

CTextEntryPainter::CTextEntryPainter(CStage& stage) : m_stage(stage) {}

// The installed faces are looked up only when a game opens its first entry.
void CTextEntryPainter::ensureFont() {
  // Built once and then kept, so later shows reuse the renderer and the face chosen here.
  if (m_font) return;
  std::vector<std::shared_ptr<CFont>> fonts{std::make_shared<CSystemFont>(CharsetUtf8)};
  m_font = std::make_shared<CFontRenderer>(CharsetUtf8, std::move(fonts), m_stage.getRenderer());
  m_font->setFont(chooseFace(), kFontSize, false, false, false, false);
}

CTextEntryPainter::~CTextEntryPainter() {
  // Takes the layer off the stage so the picture does not outlive the painter.
  hide();
}

void CTextEntryPainter::hide() {
  // Does nothing when nothing is shown, so the destructor and repeated hides do no further work.
  if (!m_layer) return;
  m_stage.setTopObject(nullptr);
  m_layer.reset();
  m_surface.reset();
}

TRect<int> CTextEntryPainter::show(const TTextEntryLook& look) {
  ensureFont();
  const int width = m_stage.getGameWidth(), height = m_stage.getGameHeight();
  // A new full-stage surface is made on every show. When it cannot be made, the stage has no size,
  // or createPixels returns non-zero, an empty caret is returned and the picture already shown
  // stays as it was.
  auto surface = m_stage.getRenderer()->createSurface();
  if (!surface || width <= 0 || height <= 0 || surface->createPixels(width, height, ISurface::FORMAT_ARGB, 0))
    return TRect<int>();
  TRect<int> caret;
  {
    CSurfaceLock lock(*surface);
    // Starts transparent, so only the drawn parts cover the game.
    surface->clear();
    TCanvas canvas{*surface, width, height};
    if (look.kind == TTextEntryLook::DIALOG)
      caret = drawDialog(canvas, look);
    else if (look.kind == TTextEntryLook::FIELD)
      caret = drawField(canvas, look, kWhite);
    else
      caret = drawInline(canvas, look);
  }
  // The layer is created once and reused; only its surface changes between shows.
  if (!m_layer) m_layer = createImageLayer(m_stage.getRenderer());
  m_layer->setSurface(surface);
  // Holds the new picture and drops the one from the previous show.
  m_surface = std::move(surface);
  m_stage.setTopObject(m_layer);
  return caret;
}

// Measures text the way drawText advances the pen, a glyph's width or half the font size (8) when
// a character has no glyph, so caret positions match what is drawn.
int CTextEntryPainter::textWidth(const std::string& utf8) {
  int width = 0;
  const char* end = utf8.data() + utf8.size();
  for (const char* at = utf8.data(); at < end;) {
    std::size_t length = 1;
    const std::uint32_t code = m_font->charCode(at, end, &length);
    const CClippedSurface cell = m_font->getChar(code, 0, 0, 0);
    width += cell.empty() ? kFontSize / 2 : cell.width();
    // At least one byte is consumed per step, so a decoder that reports length 0 cannot stall the
    // loop.
    at += std::max<std::size_t>(length, 1);
  }
  return width;
}

// Returns the x just past the last character, so callers can chain pieces. Pixels outside clip are
// skipped but the pen still advances, so scrolled-off text still places what follows.
int CTextEntryPainter::drawText(TCanvas& canvas, const std::string& utf8, int x, int y, std::uint32_t color,
                                const TRect<int>& clip) {
  const char* end = utf8.data() + utf8.size();
  for (const char* at = utf8.data(); at < end;) {
    std::size_t length = 1;
    const std::uint32_t code = m_font->charCode(at, end, &length);
    at += std::max<std::size_t>(length, 1);
    // Only the colour's RGB goes to the glyph renderer; the glyph's own alpha becomes the blended
    // pixel's alpha.
    const CClippedSurface cell = m_font->getChar(code, color & 0xFFFFFF, 0, 0);
    if (cell.empty()) {
      x += kFontSize / 2;
      continue;
    }
    CSurfaceLock lock(*cell.surface);
    for (int row = 0; row < cell.height(); ++row) {
      const int py = y + row;
      if (py < clip.top || py > clip.bottom) continue;
      // cell.rect locates the glyph inside its surface, so the row and column offsets come from
      // it.
      const std::uint8_t* source = cell.surface->getRow(int(cell.rect.top) + row) + int(cell.rect.left) * 4;
      for (int column = 0; column < cell.width(); ++column) {
        const int px = x + column;
        const std::uint8_t* p = source + column * 4;
        // Fully transparent glyph pixels are skipped and leave the background untouched.
        if (px < clip.left || px > clip.right || p[3] == 0) continue;
        canvas.blendPixel(
            px, py, std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
      }
    }
    x += cell.width();
  }
  return x;
}

// Text, then the composition underlined with its caret; without a composition the
// cursor stands at the caret. Long lines scroll so that the caret stays inside.
TRect<int> CTextEntryPainter::drawEditLine(TCanvas& canvas, const TRect<int>& box, const TTextEntryLook& look,
                                           std::uint32_t color, bool cursorMark) {
  const std::string before = look.text.substr(0, look.caret);
  const std::string after = look.text.substr(look.caret);
  // The caret's x from the line start counts the committed text before the caret plus the
  // composition up to its own caret.
  const int caretX = textWidth(before) + textWidth(look.composition.substr(0, look.compositionCaret));
  // The line scrolls only once the caret passes the right margin. With a 200-wide box and caretX
  // 230, scroll is 34 and the caret lands at box.left + 198, just inside the right edge.
  const int scroll = std::max(0, caretX - (box.width - 4));
  const int y = box.top + std::max(0, (box.height - kFontSize) / 2);
  int x = drawText(canvas, before, box.left + 2 - scroll, y, color, box);
  const int compositionLeft = x;
  x = drawText(canvas, look.composition, x, y, color, box);
  if (!look.composition.empty()) {
    // The underline is clipped to the box, and it is skipped when the composition lies wholly
    // outside it.
    const int underlineLeft = std::max(compositionLeft, box.left);
    const int underlineRight = std::min(x - 1, box.right);
    if (underlineRight >= underlineLeft)
      canvas.fill(TRect<int>(underlineLeft, y + kFontSize + 1, underlineRight - underlineLeft + 1, 2), color);
  }
  drawText(canvas, after, x, y, color, box);
  const int caretLeft = box.left + 2 - scroll + caretX;
  const TRect<int> caret(caretLeft, y, 2, kFontSize + 2);
  // With cursorMark and no composition an underscore marks the caret; otherwise a 2-pixel bar is
  // drawn, and only when it starts inside the box. The rectangle is returned either way, for
  // placing the candidate window.
  if (look.composition.empty() && cursorMark)
    drawText(canvas, "_", caretLeft, y, color, box);
  else if (caretLeft >= box.left && caretLeft <= box.right)
    canvas.fill(caret, color);
  return caret;
}

TRect<int> CTextEntryPainter::drawInline(TCanvas& canvas, const TTextEntryLook& look) {
  TRect<int> area(look.left, look.top, look.width, look.height);
  // On an 800x600 stage the fallback band is (16, 540, 768, 40).
  if (area.width <= 0 || area.height <= 0) {
    // Without a message area the entry takes a band along the bottom of the screen.
    area = TRect<int>(16, canvas.height - 3 * kLineHeight, canvas.width - 32, 2 * kLineHeight);
  }
  canvas.fill(area, kInlineBack);
  // One line is centred vertically in the area, inset by 8 on each side; with a 40-high band it
  // sits 10 pixels down.
  const TRect<int> line(area.left + 8, area.top + (area.height - kLineHeight) / 2, area.width - 16,
                        kLineHeight);
  return drawEditLine(canvas, line, look, kWhite, true);
}

TRect<int> CTextEntryPainter::drawField(TCanvas& canvas, const TTextEntryLook& look,
                                        std::uint32_t background) {
  // The field is at least 8 wide and one line high, whatever size the look gives.
  const TRect<int> box(look.left, look.top, std::max(look.width, 8), std::max(look.height, kLineHeight));
  canvas.fill(box, background);
  // The accent border appears only on a dialog's input line while it has focus 0; a plain field
  // always gets the grey border.
  canvas.frame(box, look.focus == 0 && look.kind == TTextEntryLook::DIALOG ? kFocus : kBorder);
  const TRect<int> inner(box.left + 2, box.top + 1, box.width - 4, box.height - 2);
  // A field has black text and a bar caret, never the underscore mark.
  return drawEditLine(canvas, inner, look, 0xFF000000, false);
}

// A dialog in the proportions of a system message box: 240 wide for an input line,
// else as wide as its widest line; 20 pixels per line and 60 for the buttons, with a
// title bar above, centred on the screen and never larger than it.
TRect<int> CTextEntryPainter::drawDialog(TCanvas& canvas, const TTextEntryLook& look) {
  int width = 240;
  if (!look.textLine)
    for (const std::string& line : look.messageLines) width = std::max(width, textWidth(line) + 20);
  const int lines = look.textLine ? 1 : std::max<int>(1, int(look.messageLines.size()));
  width = std::min(width, canvas.width);
  // The height is capped so that the title bar above still fits on the screen.
  const int height = std::min(lines * 20 + 60, canvas.height - kLineHeight);
  const int left = (canvas.width - width) / 2;
  // The title bar and body are centred together. On 800x600 an input dialog is 240x80 at left 280
  // and top 270, with its title bar on rows 250 to 269.
  const int top = (canvas.height - height - kLineHeight) / 2 + kLineHeight;
  // The whole stage is dimmed with translucent black behind the dialog.
  canvas.fill(TRect<int>(0, 0, canvas.width, canvas.height), 0x60000000);
  const TRect<int> titleBar(left, top - kLineHeight, width, kLineHeight);
  canvas.fill(titleBar, kTitleBar);
  drawText(canvas, look.title, left + 6, titleBar.top + 2, kWhite, titleBar);
  const TRect<int> body(left, top, width, height);
  canvas.fill(body, kPanel);
  // One border runs around the title bar and body together.
  canvas.frame(TRect<int>(left, top - kLineHeight, width, height + kLineHeight), kBorder);
  TRect<int> caret;
  if (look.textLine) {
    // The input line reuses the look's text, caret and composition and only gets new geometry.
    TTextEntryLook field = look;
    field.left = left + 10;
    field.top = top + 10;
    field.width = width - 20;
    field.height = 22;
    caret = drawField(canvas, field, kWhite);
  } else {
    // The message area ends 60 pixels above the body's bottom, leaving room for the buttons.
    const TRect<int> text(left + 10, top + 10, width - 20, height - 60);
    for (std::size_t i = 0; i < look.messageLines.size(); ++i)
      drawText(canvas, look.messageLines[i], text.left, text.top + int(i) * 20, 0xFF000000, text);
  }
  // Buttons are 30 high and start 40 pixels above the body's bottom.
  const int buttonY = top + height - 40;
  auto button = [&](const TRect<int>& rect, const char* label, bool focused) {
    canvas.fill(rect, 0xFFE1E1E1);
    canvas.frame(rect, focused ? kFocus : kBorder, focused ? 2 : 1);
    drawText(canvas, label, rect.left + (rect.width - textWidth(label)) / 2, rect.top + 7, 0xFF000000, rect);
  };
  // Recorded on every dialog draw so that dialogButtons reports the rectangles actually drawn for
  // click tests.
  m_buttons = TDialogButtons();
  if (look.withCancel) {
    // Each button is centred in its half of the dialog: in a 240-wide dialog OK is at left + 10
    // and Cancel at left + 130.
    m_buttons.ok = TRect<int>(left + (width / 2 - 100) / 2, buttonY, 100, 30);
    m_buttons.cancel = TRect<int>(left + width / 2 + (width / 2 - 100) / 2, buttonY, 100, 30);
    button(m_buttons.cancel, "Cancel", look.focus == 2);
  } else {
    // A lone OK is centred; in a 240-wide dialog it is at left + 70.
    m_buttons.ok = TRect<int>(left + (width - 100) / 2, buttonY, 100, 30);
  }
  // Focus 1 marks OK and focus 2 marks Cancel, the same numbering handleDialogInput cycles
  // through.
  button(m_buttons.ok, "OK", look.focus == 1);
  return caret;
}

}  // namespace velmora
