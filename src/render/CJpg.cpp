// JPEG decoding through libjpeg-turbo, straight into B, G, R, A surface rows. The
// library reports errors with longjmp, so libjpeg calls run inside runJpegDecode,
// whose frame holds no object with a destructor; state lives with the caller.
#include "render/CJpg.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <optional>

#include "file/CFile.h"
#include "render/CSurfaceLock.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

// Every 8x8 block of a Huffman-coded scan costs at least one bit, and the scan with
// the fewest blocks (a component sampled 4 times less each way) still has one per
// 1024 pixels. A file that declares more pixels than 8192 a byte cannot be a whole
// image; refusing it early keeps a tiny file from claiming a huge surface.
constexpr std::uint64_t kMaxPixelsPerHuffmanByte = 8192;
// Working memory libjpeg may take (whole-image coefficient buffers of progressive files).
constexpr long kMaxDecoderMemory = 512L << 20;

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Warnings pass silently, except those that mean the data ran out or is damaged:
// a truncated file would otherwise load with its missing part filled in grey.
void onJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE) onJpegError(info);
}

void ignoreJpegOutput(j_common_ptr) {}

// Where decoded rows go; the decode asks for it once the header is known.
class JpegTarget {
 public:
  virtual ~JpegTarget() = default;
  // Accepts or refuses the image (true refuses) and says which colour space to decode to.
  virtual bool prepare(int width, int height, int components, J_COLOR_SPACE& outSpace) = 0;
  virtual JSAMPROW row(int y) = 0;
};

struct JpegDecode {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  const std::uint8_t* data;
  std::size_t size;
  JpegTarget* target;
};

bool implausibleSize(const jpeg_decompress_struct& info, std::size_t size) {
  const std::uint64_t pixels = std::uint64_t(info.image_width) * info.image_height;
  return !info.arith_code && pixels > kMaxPixelsPerHuffmanByte * size;
}

bool runJpegDecode(JpegDecode* job) {
  jpeg_decompress_struct* info = &job->info;
  if (setjmp(job->errors.jump)) return true;
  info->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(info, job->data, static_cast<unsigned long>(job->size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || implausibleSize(*info, job->size)) return true;
  J_COLOR_SPACE outSpace = JCS_UNKNOWN;
  if (job->target->prepare(int(info->image_width), int(info->image_height), info->num_components, outSpace))
    return true;
  info->out_color_space = outSpace;
  jpeg_start_decompress(info);
  const int pixelBytes = outSpace == JCS_GRAYSCALE ? 1 : 4;
  if (info->output_components != pixelBytes) return true;
  JSAMPROW rows[16];
  while (info->output_scanline < info->output_height) {
    const int first = int(info->output_scanline);
    const int count = int(std::min<JDIMENSION>(16, info->output_height - info->output_scanline));
    for (int i = 0; i < count; ++i)
      if ((rows[i] = job->target->row(first + i)) == nullptr) return true;
    if (jpeg_read_scanlines(info, rows, JDIMENSION(count)) == 0) return true;
  }
  jpeg_finish_decompress(info);
  return false;
}

bool decode(const std::uint8_t* data, std::size_t size, JpegTarget& target) {
  if (data == nullptr || size <= 1 || data[0] != 0xFF || data[1] != 0xD8 || size > ULONG_MAX) return true;
  JpegDecode job;
  job.info.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = onJpegError;
  job.errors.base.emit_message = onJpegMessage;
  job.errors.base.output_message = ignoreJpegOutput;
  job.data = data;
  job.size = size;
  job.target = &target;
  if (setjmp(job.errors.jump)) {
    jpeg_destroy_decompress(&job.info);
    return true;
  }
  jpeg_create_decompress(&job.info);
  const bool failed = runJpegDecode(&job);
  jpeg_destroy_decompress(&job.info);
  return failed;
}

// Decodes the alpha JPEG into the loader's grey buffer.
class AlphaTarget : public JpegTarget {
 public:
  AlphaTarget(std::vector<std::uint8_t>& buffer, int& width, int& height)
      : m_buffer(buffer), m_width(width), m_height(height) {}
  bool prepare(int width, int height, int, J_COLOR_SPACE& outSpace) override {
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    if (bytes > std::size_t(1) << 28) return true;
    if (m_buffer.size() < bytes) m_buffer.resize(bytes);
    m_width = width;
    m_height = height;
    outSpace = JCS_GRAYSCALE;
    return false;
  }
  JSAMPROW row(int y) override { return m_buffer.data() + std::size_t(y) * std::size_t(m_width); }

 private:
  std::vector<std::uint8_t>& m_buffer;
  int& m_width;
  int& m_height;
};

// Decodes the colour or grey image into the surface.
class SurfaceTarget : public JpegTarget {
 public:
  SurfaceTarget(ISurface& surface, bool withAlpha, int alphaWidth, int alphaHeight)
      : m_surface(surface), m_withAlpha(withAlpha), m_alphaWidth(alphaWidth), m_alphaHeight(alphaHeight) {}
  bool prepare(int width, int height, int components, J_COLOR_SPACE& outSpace) override {
    int format;
    if (components == 3) {
      format = m_withAlpha ? ISurface::FORMAT_ARGB : ISurface::FORMAT_RGB;
      outSpace = JCS_EXT_BGRA;
    } else if (components == 1 && !m_withAlpha) {
      format = ISurface::FORMAT_GREY;
      outSpace = JCS_GRAYSCALE;
    } else {
      return true;
    }
    // The alpha plane is copied pixel for pixel, so it must match the image exactly.
    if (m_withAlpha && (width != m_alphaWidth || height != m_alphaHeight)) return true;
    if (m_surface.createPixels(width, height, format, 0)) return true;
    m_lock.emplace(m_surface);
    return false;
  }
  JSAMPROW row(int y) override { return m_surface.getRow(y); }
  // Unlocks the surface (when the decode got as far as locking it).
  void unlock() { m_lock.reset(); }

 private:
  ISurface& m_surface;
  bool m_withAlpha;
  int m_alphaWidth;
  int m_alphaHeight;
  std::optional<CSurfaceLock> m_lock;
};

void copyAlpha(ISurface& surface, const std::uint8_t* alpha) {
  const std::size_t width = std::size_t(surface.getWidth());
  for (int y = 0; y < surface.getHeight(); ++y) {
    std::uint8_t* row = surface.getRow(y);
    const std::uint8_t* source = alpha + std::size_t(y) * width;
    for (std::size_t x = 0; x < width; ++x) row[x * 4 + 3] = source[x];
  }
}

}  // namespace

void CJpg::getExtensions(std::vector<std::string>& extensions) const {
  for (const char* extension : {"jpg", "jpeg", "JPG", "JPEG"}) extensions.push_back(extension);
}

bool CJpg::load(ISurface& surface, CFileFactory& factory, const std::string& name) {
  std::shared_ptr<CFile> file = openImageFile(factory, name);
  return file == nullptr || load(surface, *file);
}

bool CJpg::load(ISurface& surface, CFile& file) {
  std::uint8_t head[2];
  if (file.read(head, 2) != 2 || head[0] != 0xFF || head[1] != 0xD8) return true;
  const int size = file.size();
  if (size <= 1 || file.seek(0, 0) != 0) return true;
  std::vector<std::uint8_t> bytes(std::size_t(size), 0);
  if (file.read(bytes.data(), unsigned(size)) != size) return true;
  return decodeJpeg(surface, bytes.data(), bytes.size());
}

bool CJpg::decodeJpeg(ISurface& surface, const std::uint8_t* data, std::size_t size,
                      const std::uint8_t* alphaData, std::size_t alphaSize) {
  if (data == nullptr || size <= 1 || data[0] != 0xFF || data[1] != 0xD8) return true;
  std::lock_guard<std::mutex> guard(m_mutex);
  const bool withAlpha = alphaData != nullptr;
  if (withAlpha) {
    AlphaTarget alphaTarget(m_alpha, m_alphaWidth, m_alphaHeight);
    if (decode(alphaData, alphaSize, alphaTarget)) return true;
  }
  SurfaceTarget target(surface, withAlpha, m_alphaWidth, m_alphaHeight);
  const bool failed = decode(data, size, target);
  if (!failed && withAlpha) copyAlpha(surface, m_alpha.data());
  target.unlock();
  if (!failed) surface.extendEdges();
  return failed;
}

}  // namespace velmora
