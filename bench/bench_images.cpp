// Image loader speed: a 1920x1080 PNG and JPEG decoded into a surface by the engine's
// loaders, against libpng and libjpeg-turbo decoding the same files on their own into
// a buffer of the same size. The pictures are generated when the benchmark starts.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "file/CFile.h"
#include "render/CJpg.h"
#include "render/CPng.h"
#include "render/CSurface.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Gradients with a little noise: compresses like a painted background, not like a flat fill.
std::vector<std::uint8_t> makePicture() {
  // Packed RGB at three bytes per pixel: 1920 * 1080 * 3 = 6,220,800 bytes.
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      // The top four bits of the generator state give 0..15. Subtracting 8 makes the noise -8..7,
      // and the same value is added to all three channels of the pixel.
      const int n = int(noise >> 28) - 8;
      std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
      // Red ramps across the width: at x = 960, 960 * 255 / 1920 = 127 before noise. The clamp
      // keeps noisy edge values inside 0..255.
      p[0] = std::uint8_t(std::clamp(x * 255 / kWidth + n, 0, 255));
      p[1] = std::uint8_t(std::clamp(y * 255 / kHeight + n, 0, 255));
      // Blue ramps along the diagonal and reaches 254 at the bottom-right corner, where x + y =
      // 2998.
      p[2] = std::uint8_t(std::clamp((x + y) * 255 / (kWidth + kHeight) + n, 0, 255));
    }
  return rgb;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates buffer, grows it as compression proceeds and reports the final length
  // in size. The bytes are copied into a vector and the buffer is released with std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  // next_scanline advances by one per jpeg_write_scanlines call, so each pass hands over the next
  // row of the packed RGB picture.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(&rgb[std::size_t(info.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Builds both test files in the temporary folder from one generated picture: the PNG through the
// engine's own encoder, the JPEG through libjpeg directly.
struct Files {
  std::string png;
  std::string jpeg;
  Files() {
    const auto folder = std::filesystem::temp_directory_path();
    png = (folder / "velmora-bench-1080p.png").string();
    jpeg = (folder / "velmora-bench-1080p.jpg").string();
    const std::vector<std::uint8_t> rgb = makePicture();
    velmora::CSurface surface;
    surface.createPixels(kWidth, kHeight, velmora::ISurface::FORMAT_RGB, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
        // The surface stores four bytes per pixel as B, G, R, 255, so the RGB pixel (10, 20, 30)
        // is written as 30, 20, 10, 255. Rows are reached through getRow, not through an assumed
        // pitch.
        std::uint8_t* q = surface.getRow(y) + x * 4;
        q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
      }
    std::vector<std::uint8_t> encoded;
    velmora::CPng::savePng(surface, encoded, 6);
    writeFile(png, encoded);
    writeFile(jpeg, encodeJpeg(rgb));
  }
};

const Files& files() {
  // A function-local static: the files are generated once, on the first call, and shared by all
  // four benchmarks.
  static const Files instance;
  return instance;
}

void BM_PngLoader(benchmark::State& state) {
  velmora::CPng loader;
  velmora::CFileFactory factory;
  for (auto _ : state) {
    velmora::CSurface surface;
    // A true return from load is treated as a decode failure.
    if (loader.load(surface, factory, files().png)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(surface.data());
  }
}

// libpng alone: stdio input, the same B, G, R, filler output, a fresh buffer each time.
void BM_PngLibpngAlone(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* file = std::fopen(files().png.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this has to be set before any call that can
    // fail. A failure skips the benchmark and leaves the loop.
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_bgr(png);
    // Swapping to BGR and adding a 0xFF filler after each pixel gives the surface's B, G, R, A
    // layout. read_update_info then makes rowbytes reflect it: 1920 * 4 = 7,680 bytes.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const std::size_t pitch = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> pixels(pitch * kHeight);
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[std::size_t(y)] = &pixels[std::size_t(y) * pitch];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_JpegLoader(benchmark::State& state) {
  velmora::CJpg loader;
  velmora::CFileFactory factory;
  for (auto _ : state) {
    velmora::CSurface surface;
    if (loader.load(surface, factory, files().jpeg)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(surface.data());
  }
}

// libjpeg-turbo alone: the file read into memory, B, G, R, A output, a fresh buffer each time.
void BM_JpegLibjpegAlone(benchmark::State& state) {
  for (auto _ : state) {
    // Reading the whole file into memory is part of each timed iteration.
    std::ifstream in(files().jpeg, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // This libjpeg-turbo colour space emits four bytes per pixel in B, G, R, A order. It must be
    // set after the header is read and before decompression starts.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &pixels[std::size_t(info.output_scanline) * kWidth * 4];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// On a shared machine the fastest repetition is the fairest figure to compare.
double fastest(const std::vector<double>& times) {
  // Requires a non-empty list of times.
  return *std::min_element(times.begin(), times.end());
}

// The extra "min" statistic is reported beside the default ones when the benchmark runs with
// repetitions.
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_PngLibpngAlone)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_JpegLoader)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_JpegLibjpegAlone)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace
