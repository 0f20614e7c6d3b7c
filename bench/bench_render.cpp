// Software renderer speed: a 1920x1080 scene (opaque background, four 512x512 alpha
// sprites, one full-screen layer at alpha 128) per frame, against one memcpy of the
// frame and against pixman composing the same layers; a rotated and a scaled sprite
// against pixman's bilinear transforms. pixman gets premultiplied-looking data of the
// same size; only the speed is compared. Last, a frame of a rule-image transition at
// 720p and 1080p against a lookup table and pixman's masked OVER.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "display/CLayer.h"
#include "render/Blit.h"
#include "render/CGdiRenderer.h"
#include "render/CSurface.h"

namespace velmora {
namespace {

// Every sprite lies wholly inside the frame: the farthest one reaches x 1812 and y 1072. So
// neither the software path nor pixman has to clip.
constexpr int kWidth = 1920, kHeight = 1080, kSprite = 512;
const int kSpriteX[4] = {100, 700, 1300, 400};
const int kSpriteY[4] = {80, 300, 500, 560};

// Builds a surface whose content depends only on its arguments, so equal seeds give equal pixels.
// Red rises with x, green rises with y, and blue is the top byte of a linear congruential state
// advanced once per pixel.
std::shared_ptr<CSurface> makeSurface(int w, int h, int format, unsigned seed) {
  auto s = std::make_shared<CSurface>();
  s->createPixels(w, h, format, 0);
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(s->getRow(y));
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      // Smooth colour with a varied alpha: a disc that fades out toward the corners.
      const int dx = x - w / 2, dy = y - h / 2;
      // For alpha formats, the alpha falls off with the squared distance from the centre and is
      // clamped at 0. On a 512 sprite's corner, dx = dy = -256, so 131072 / 1024 = 128 and alpha
      // is 127. On a 1920x1080 surface, the right edge's middle gets 255 - 921600 / 3840 = 15, and
      // the corners clamp to 0.
      const int alpha =
          format == ISurface::FORMAT_RGB ? 255 : std::max(0, 255 - (dx * dx + dy * dy) / (w * 2));
      // Packs alpha, red, green, blue from the top byte down, the same layout as pixman's
      // a8r8g8b8. x * 255 / w stays below 255 because x < w, so no channel spills into its
      // neighbour.
      row[x] = std::uint32_t(alpha) << 24 | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (state >> 24);
    }
  }
  return s;
}

// One frame's layers, drawn in insertion order: the opaque background first, then the four
// sprites, then the full-screen overlay.
struct Scene {
  std::shared_ptr<CGdiRenderer> renderer = CGdiRenderer::create();
  std::vector<std::shared_ptr<CLayer>> layers;

  Scene() {
    // The renderer gets its window before any layer is made, because each CLayer is built around
    // this renderer.
    renderer->initialize(std::make_shared<CHeadlessWindow>(kWidth, kHeight));
    add(makeSurface(kWidth, kHeight, ISurface::FORMAT_RGB, 1), 0, 0, 1.0f);
    for (int i = 0; i < 4; ++i)
      add(makeSurface(kSprite, kSprite, ISurface::FORMAT_ARGB, 2 + i), kSpriteX[i], kSpriteY[i], 1.0f);
    // 128 / 255 is about 0.502, the same fraction as the 0x8080 / 0xffff mask used for the overlay
    // in BM_ScenePixman.
    add(makeSurface(kWidth, kHeight, ISurface::FORMAT_ARGB, 9), 0, 0, 128.0f / 255.0f);
  }
  void add(const std::shared_ptr<CSurface>& surface, float x, float y, float alpha) {
    auto layer = std::make_shared<CLayer>(renderer);
    layer->setSurface(surface);
    layer->setX(x);
    layer->setY(y);
    layer->setAlpha(alpha);
    layers.push_back(layer);
  }
  void draw() {
    for (auto& layer : layers) {
      layer->drawTree(CMatrix2D(), 1.0f);
      layer->clearConsumedDirty();
    }
  }
};

void BM_SceneSoftware(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.draw();
    benchmark::DoNotOptimize(scene.renderer->data());
  }
  // kIsRate divides the value by the elapsed seconds, and kInvert turns the result over, giving
  // milliseconds per frame. For example, 500 iterations in 2 s give 0.5 / 2 = 0.25, inverted to 4
  // ms.
  state.counters["ms_per_frame"] = benchmark::Counter(
      double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The label records which vector routine ran, so the AVX2 and SSE2 rows can be told apart.
  state.SetLabel(blit::vectorPath());
}
BENCHMARK(BM_SceneSoftware)->Unit(benchmark::kMillisecond);

// The same scene with the SSE2 routines only (processors without AVX2).
void BM_SceneSoftwareSse2(benchmark::State& state) {
  // The switch is process-wide, so it is turned back on after the run; otherwise every later
  // benchmark would also run without AVX2.
  blit::setAvx2Enabled(false);
  BM_SceneSoftware(state);
  blit::setAvx2Enabled(true);
}
BENCHMARK(BM_SceneSoftwareSse2)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state) {
  // The baseline is one frame-sized copy of 1920 * 1080 * 4 = 8,294,400 bytes. ClobberMemory keeps
  // the copy from being dropped as unobserved.
  std::vector<std::uint8_t> from(std::size_t(kWidth) * kHeight * 4, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

// Makes a pixman image that draws directly in the surface's own pixel buffer, using the surface
// pitch as the byte row stride. Each surface therefore has to outlive its image, which is why
// every caller releases its images before its surfaces go out of scope.
pixman_image_t* wrap(CSurface& s, pixman_format_code_t format) {
  return pixman_image_create_bits(format, s.getWidth(), s.getHeight(),
                                  reinterpret_cast<std::uint32_t*>(s.data()), s.getPitch());
}

void BM_ScenePixman(benchmark::State& state) {
  CSurface frame;
  frame.createPixels(kWidth, kHeight, ISurface::FORMAT_RGB, 0);
  auto background = makeSurface(kWidth, kHeight, ISurface::FORMAT_RGB, 1);
  std::vector<std::shared_ptr<CSurface>> sprites;
  for (int i = 0; i < 4; ++i) sprites.push_back(makeSurface(kSprite, kSprite, ISurface::FORMAT_ARGB, 2 + i));
  auto overlay = makeSurface(kWidth, kHeight, ISurface::FORMAT_ARGB, 9);
  // x8r8g8b8 ignores the top byte, so the frame and background count as opaque, like the
  // FORMAT_RGB background layer in Scene.
  pixman_image_t* dst = wrap(frame, PIXMAN_x8r8g8b8);
  pixman_image_t* bg = wrap(*background, PIXMAN_x8r8g8b8);
  pixman_image_t* sp[4];
  for (int i = 0; i < 4; ++i) sp[i] = wrap(*sprites[i], PIXMAN_a8r8g8b8);
  pixman_image_t* ov = wrap(*overlay, PIXMAN_a8r8g8b8);
  // A solid mask with alpha 0x8080 stands for the overlay layer's 128/255 opacity.
  const pixman_color_t half = {0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    // SRC replaces the whole frame with the background. This plays the part of the opaque
    // background layer and discards the previous frame.
    pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    for (int i = 0; i < 4; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, sp[i], nullptr, dst, 0, 0, 0, 0, kSpriteX[i], kSpriteY[i],
                               kSprite, kSprite);
    pixman_image_composite32(PIXMAN_OP_OVER, ov, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(frame.data());
  }
  // All eight images are released, including the solid mask.
  for (auto* image : {dst, bg, sp[0], sp[1], sp[2], sp[3], ov, mask}) pixman_image_unref(image);
}
BENCHMARK(BM_ScenePixman)->Unit(benchmark::kMillisecond);

// Plain alpha blending of one full-screen layer (alpha source, full alpha) against
// pixman's OVER of the same pixels.
void BM_OverSoftware(benchmark::State& state) {
  auto frame = makeSurface(kWidth, kHeight, ISurface::FORMAT_RGB, 1);
  auto overlay = makeSurface(kWidth, kHeight, ISurface::FORMAT_ARGB, 9);
  // Source rows come from the overlay and destination rows from the frame. Both use their own
  // pitch across the full 1920x1080 area.
  blit::TBlitRows rows{overlay->data(), overlay->getPitch(), frame->data(), frame->getPitch(), kWidth,
                       kHeight};
  for (auto _ : state) {
    // Composes into the same frame every iteration, so the overlay is blended again over the
    // previous result.
    blit::compose(rows, blit::TBlitMode{0, true, 255, false});
    benchmark::DoNotOptimize(frame->data());
  }
}
BENCHMARK(BM_OverSoftware)->Unit(benchmark::kMillisecond);

void BM_OverSoftwareSse2(benchmark::State& state) {
  blit::setAvx2Enabled(false);
  BM_OverSoftware(state);
  blit::setAvx2Enabled(true);
}
BENCHMARK(BM_OverSoftwareSse2)->Unit(benchmark::kMillisecond);

void BM_OverPixman(benchmark::State& state) {
  auto frame = makeSurface(kWidth, kHeight, ISurface::FORMAT_RGB, 1);
  auto overlay = makeSurface(kWidth, kHeight, ISurface::FORMAT_ARGB, 9);
  pixman_image_t* dst = wrap(*frame, PIXMAN_x8r8g8b8);
  pixman_image_t* src = wrap(*overlay, PIXMAN_a8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(frame->data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_OverPixman)->Unit(benchmark::kMillisecond);

// One 512x512 alpha sprite resampled (30 degree turn, or 1.5x scale) and composed.
void transformedSoftware(benchmark::State& state, float rotate, float scale) {
  auto renderer = CGdiRenderer::create();
  renderer->initialize(std::make_shared<CHeadlessWindow>(kWidth, kHeight));
  auto layer = std::make_shared<CLayer>(renderer);
  layer->setSurface(makeSurface(kSprite, kSprite, ISurface::FORMAT_ARGB, 3));
  layer->setX(600);
  layer->setY(200);
  // The anchor is the sprite's centre (256, 256), so the rotation and scaling turn about the
  // middle, as in the pixman transform.
  layer->setAnchorX(kSprite / 2);
  layer->setAnchorY(kSprite / 2);
  layer->setRotate(rotate);
  layer->setXScale(scale);
  layer->setYScale(scale);
  for (auto _ : state) {
    layer->markDirty(DIRTY_CONTENT);  // resample every frame, as an animated sprite would
    layer->drawTree(CMatrix2D(), 1.0f);
    layer->clearConsumedDirty();
    benchmark::DoNotOptimize(renderer->data());
  }
}

void transformedPixman(benchmark::State& state, float rotate, float scale) {
  auto frame = makeSurface(kWidth, kHeight, ISurface::FORMAT_RGB, 1);
  auto sprite = makeSurface(kSprite, kSprite, ISurface::FORMAT_ARGB, 3);
  pixman_image_t* dst = wrap(*frame, PIXMAN_x8r8g8b8);
  pixman_image_t* src = wrap(*sprite, PIXMAN_a8r8g8b8);
  // Destination to source: translate to the centre, undo scale and rotation, back.
  const double t = -rotate / 180.0 * M_PI, c = std::cos(t) / scale, s = std::sin(t) / scale;
  const double half = kSprite / 2.0;
  // The side of the box that holds the turned and scaled square. For 30 degrees at scale 1, 512 *
  // (0.866 + 0.5) = 699.4, which rounds up to 700. For scale 1.5 at 0 degrees, it is 768.
  const double extent = std::ceil(kSprite * scale * (std::fabs(std::cos(t)) + std::fabs(std::sin(t))));
  // The box centre is sent to the sprite centre. At scale 1.5, destination x 384 maps to source
  // 256 and x 0 maps to 256 - 384 / 1.5 = 0. The third row, 0 0 1, keeps the transform affine.
  const double ox = extent / 2, oy = extent / 2;
  pixman_transform_t transform = {
      {{pixman_double_to_fixed(c), pixman_double_to_fixed(-s),
        pixman_double_to_fixed(half - c * ox + s * oy)},
       {pixman_double_to_fixed(s), pixman_double_to_fixed(c), pixman_double_to_fixed(half - s * ox - c * oy)},
       {0, 0, pixman_fixed_1}}};
  pixman_image_set_transform(src, &transform);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    // The box is placed at (600, 200), the same position the software layer uses.
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 600, 200, int(extent),
                             int(extent));
    benchmark::DoNotOptimize(frame->data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_RotatedSoftware(benchmark::State& state) {
  transformedSoftware(state, 30, 1);
}
void BM_RotatedPixman(benchmark::State& state) {
  transformedPixman(state, 30, 1);
}
void BM_ScaledSoftware(benchmark::State& state) {
  transformedSoftware(state, 0, 1.5f);
}
void BM_ScaledPixman(benchmark::State& state) {
  transformedPixman(state, 0, 1.5f);
}
// The same on processors without AVX2 (the resampler itself uses SSE2 on both).
void BM_RotatedSoftwareSse2(benchmark::State& state) {
  blit::setAvx2Enabled(false);
  transformedSoftware(state, 30, 1);
  blit::setAvx2Enabled(true);
}
void BM_ScaledSoftwareSse2(benchmark::State& state) {
  blit::setAvx2Enabled(false);
  transformedSoftware(state, 0, 1.5f);
  blit::setAvx2Enabled(true);
}
BENCHMARK(BM_RotatedSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedSoftwareSse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedPixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSoftwareSse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledPixman)->Unit(benchmark::kMillisecond);

// One frame of a rule-image transition: the captured back page (an opaque game-sized
// surface) drawn through its rule image, whose threshold moves every frame (a "vague"
// of 64), against the yardstick: the rule image through a lookup table into an 8-bit
// mask, then pixman's OVER of the page through that mask. Arguments: width, height.
std::shared_ptr<CSurface> makeRule(int w, int h) {
  auto rule = std::make_shared<CSurface>();
  rule->createPixels(w, h, ISurface::FORMAT_GREY, 0);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = rule->getRow(y);
    for (int x = 0; x < w; ++x) {
      // An iris: grey rises with the distance from the centre.
      const double dx = x - w / 2.0, dy = y - h / 2.0;
      row[x] = std::uint8_t(std::min(255.0, std::sqrt(dx * dx + dy * dy) * 255.0 / (w / 1.6)));
    }
  }
  return rule;
}

// Half-width of the soft edge: pixels within 64 grey levels of the threshold are partly blended.
constexpr int kVague = 64;

void BM_RuleTransitionSoftware(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  auto renderer = CGdiRenderer::create();
  renderer->initialize(std::make_shared<CHeadlessWindow>(w, h));
  auto layer = std::make_shared<CLayer>(renderer);
  layer->setSurface(makeSurface(w, h, ISurface::FORMAT_RGB, 4));
  layer->setMask(makeRule(w, h));
  int step = 0;
  for (auto _ : state) {
    // The threshold is set before every draw, so each frame draws with a new one.
    layer->setMaskTransition(kVague, step);
    // step cycles through 0..319 (256 + 64 values), so the threshold sweeps the rule's whole grey
    // range plus the soft edge, then starts over.
    step = (step + 1) % (256 + kVague);
    layer->drawTree(CMatrix2D(), 1.0f);
    layer->clearConsumedDirty();
    benchmark::DoNotOptimize(renderer->data());
  }
}
BENCHMARK(BM_RuleTransitionSoftware)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_RuleTransitionPixman(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  auto frame = makeSurface(w, h, ISurface::FORMAT_RGB, 1);
  auto page = makeSurface(w, h, ISurface::FORMAT_RGB, 4);
  auto rule = makeRule(w, h);
  CSurface alphaMap;
  // An 8-bit buffer, rewritten each frame, that pixman reads as its a8 mask.
  alphaMap.createPixels(w, h, ISurface::FORMAT_GREY, 0);
  pixman_image_t* dst = wrap(*frame, PIXMAN_x8r8g8b8);
  pixman_image_t* src = wrap(*page, PIXMAN_x8r8g8b8);
  pixman_image_t* mask = pixman_image_create_bits(
      PIXMAN_a8, w, h, reinterpret_cast<std::uint32_t*>(alphaMap.data()), alphaMap.getPitch());
  int step = 0;
  for (auto _ : state) {
    // Rule values at or below low become 255 and those at or above high become 0. Between them the
    // value falls by 2 per grey level, as (high - m) * 256 / 128. For step 100, low is 36 and high
    // is 164: m = 100 gives 128, and m = 37 gives 254.
    const int low = step - kVague, high = step + kVague;
    std::uint8_t table[256];
    for (int m = 0; m < 256; ++m)
      table[m] = m <= low    ? 255
                 : m >= high ? 0
                             : std::uint8_t(std::min(255, (high - m) * 256 / (2 * kVague)));
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* in = rule->getRow(y);
      std::uint8_t* out = alphaMap.getRow(y);
      // The table lookup for every pixel is part of the timed work, so the comparison includes
      // building the mask each frame.
      for (int x = 0; x < w; ++x) out[x] = table[in[x]];
    }
    step = (step + 1) % (256 + kVague);
    // With an opaque source and an a8 mask, OVER gives mask * page + (1 - mask) * frame for each
    // pixel.
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(frame->data());
  }
  for (auto* image : {dst, src, mask}) pixman_image_unref(image);
}
BENCHMARK(BM_RuleTransitionPixman)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
