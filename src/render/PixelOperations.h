// Permanent pixel edits of image surfaces ("negative", "gray", "sepia", "add",
// "multiply", "blend"), and the detaching of an edited surface from the surface manager
// so that edited pixels are never handed out again under the image file's name.
// The per-pixel modes touch only 32-bit surfaces; "blend" composes with the software
// renderer's blit routines. Nothing outside a surface's rows is read or written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/CScriptParameters.h"
#include "render/ISurface.h"

namespace velmora {

class CSurfaceManager;
class IGraphicsRenderer;

// Where a source rectangle placed at (left, top) meets a target of the given size.
struct TBlendPlacement {
  int sourceX = 0, sourceY = 0;
  int targetX = 0, targetY = 0;
  int width = 0, height = 0;
  bool valid = false;
};

TBlendPlacement computeBlendPlacement(int left, int top, int sourceWidth, int sourceHeight, int targetWidth,
                                      int targetHeight);

// Reads a hexadecimal colour parameter into 0xAARRGGBB: six digits, or "0x"/"0X" and six
// digits, are opaque; other lengths state their alpha. True on failure (empty text, a
// character that is not a hexadecimal digit, more than eight digits).
bool parsePixelColor(const std::string& text, std::uint32_t& color);

// Applies the "mode" of parameters to every pixel of surface; the error text is empty on
// success. An unknown mode changes nothing and is not an error. "blend" binds "file"
// through surfaces.
std::string applyPixelOperation(ISurface& surface, const TagParameters& parameters,
                                CSurfaceManager& surfaces);

// Releases the caller's binding of surface and returns the surface to edit: a private
// copy when others still show the same file, otherwise surface itself, taken out of the
// cache. Empty (and the binding kept) only when a needed copy cannot be made.
std::shared_ptr<ISurface> detachSurface(const std::shared_ptr<ISurface>& surface, CSurfaceManager& surfaces,
                                        IGraphicsRenderer& renderer);

// The messages of the pixel operations (UTF-8).
namespace pixelmessages {
constexpr const char* kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
constexpr const char* kEconomized =
    "この画像は別のレイヤーに economize=\"1\" で読み込まれているため、使用できません。";
constexpr const char* kBadParameter = "パラメータが不足しているか、間違っています。";
constexpr const char* kNotEditable = "このレイヤーはピクセル操作できません。";
}  // namespace pixelmessages

}  // namespace velmora
