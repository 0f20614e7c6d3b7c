// PNG decoding and encoding through libpng. libpng reports errors with longjmp, so
// every libpng call runs inside a run* function whose frames hold no object with a
// destructor; the C++ state lives in the caller and is reached through plain pointers.
#include "render/CPng.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>

#include "file/CFile.h"
#include "render/CSurfaceLock.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Deflate never expands data more than 1032-fold, so a file of n bytes cannot hold
// more than 1032 n bytes of pixel data. Checking this before allocating the surface
// keeps a tiny file that declares a huge image from claiming memory it cannot fill.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// libpng allocates an ancillary chunk's full declared length before reading it; this
// caps that (colour profiles and the like are far smaller).
constexpr png_alloc_size_t kMaxAncillaryChunk = 8u << 20;
// Text chunks are read by readComments, not while decoding: skipped without buffering.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt";

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
         bytes[3];
}

// The signature, then the first chunk, which must be "IHDR".
bool hasPngHeader(const std::uint8_t* head, std::size_t size) {
  return size >= 16 && std::memcmp(head, kSignature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Where libpng pulls the file's bytes from: an open file or a memory copy.
struct PngSource {
  CFile* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  std::uint64_t totalBytes = 0;

  bool read(std::uint8_t* out, std::size_t length) {
    if (file != nullptr) return length <= INT_MAX && file->read(out, unsigned(length)) == int(length);
    if (length > size - position) return false;
    std::memcpy(out, data + position, length);
    position += length;
    return true;
  }
};

void readFromSource(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (!source->read(out, length)) png_error(png, "unexpected end of file");
}

struct PngDecode {
  ISurface* surface = nullptr;
  PngSource* source = nullptr;
  std::vector<png_bytep> rows;
  std::optional<CSurfaceLock> lock;  // held from the sizing of the surface to the end of the decode

  // True when the declared image is larger than the file could possibly describe.
  bool exceedsInflateBound(png_structp png, png_infop info) const {
    const std::uint64_t bitsPerPixel =
        std::uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    const std::uint64_t pixels =
        std::uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info);
    return (pixels * bitsPerPixel + 7) / 8 > kMaxInflateRatio * source->totalBytes;
  }

  // Sizes the surface and points libpng's rows straight at the surface rows.
  bool prepareRows(png_structp png, png_infop info, int format) {
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    if (surface->createPixels(width, height, format, 0)) return true;
    lock.emplace(*surface);
    if (png_get_rowbytes(png, info) != std::size_t(surface->getPitch())) return true;
    try {
      rows.resize(std::size_t(height));
    } catch (const std::bad_alloc&) {
      return true;
    }
    for (int y = 0; y < height; ++y)
      if ((rows[std::size_t(y)] = surface->getRow(y)) == nullptr) return true;
    return false;
  }
};

// Sets libpng's transformations for 8-bit B, G, R(, A) or grey output and returns
// the surface format, or -1 for a colour type the engine does not take.
int chooseTransforms(png_structp png, png_infop info) {
  const int depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_strip_16(png);
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      return ISurface::FORMAT_GREY;
    case PNG_COLOR_TYPE_RGB:
      png_set_bgr(png);
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      return ISurface::FORMAT_RGB;
    case PNG_COLOR_TYPE_PALETTE:
      png_set_palette_to_rgb(png);
      png_set_bgr(png);
      if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
        return ISurface::FORMAT_ARGB;
      }
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      return ISurface::FORMAT_RGB;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      png_set_bgr(png);
      return ISurface::FORMAT_ARGB;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      return ISurface::FORMAT_ARGB;
    default:
      return -1;
  }
}

bool runPngDecode(png_structp png, png_infop info, PngDecode* job) {
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_read_fn(png, job->source, readFromSource);
  png_set_chunk_malloc_max(png, kMaxAncillaryChunk);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 3);
  png_read_info(png, info);
  const int format = chooseTransforms(png, info);
  if (format < 0 || job->exceedsInflateBound(png, info)) return true;
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (job->prepareRows(png, info, format)) return true;
  png_read_image(png, job->rows.data());
  png_read_end(png, nullptr);
  return false;
}

bool decodePng(ISurface& surface, PngSource& source) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (png == nullptr) return true;
  png_infop info = png_create_info_struct(png);
  PngDecode job;
  job.surface = &surface;
  job.source = &source;
  const bool failed = info == nullptr || runPngDecode(png, info, &job);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  job.lock.reset();
  if (!failed) surface.extendEdges();
  return failed;
}

struct PngSink {
  std::vector<std::uint8_t>* out = nullptr;
};

void writeToSink(png_structp png, png_bytep data, std::size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (...) {
    appended = false;
  }
  // Outside the handler: a longjmp must not leave a catch block.
  if (!appended) png_error(png, "out of memory");
}

void flushSink(png_structp) {}

struct PngEncode {
  PngSink sink;
  int width = 0;
  int height = 0;
  int format = 0;
  int compressionLevel = 0;
  png_text* texts = nullptr;
  int textCount = 0;
  png_bytep* rows = nullptr;
};

int colorTypeFor(int format) {
  if (format == ISurface::FORMAT_GREY) return PNG_COLOR_TYPE_GRAY;
  return format == ISurface::FORMAT_RGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
}

bool runPngEncode(png_structp png, png_infop info, PngEncode* job) {
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_write_fn(png, &job->sink, writeToSink, flushSink);
  png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8, colorTypeFor(job->format),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, job->compressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (job->textCount > 0) png_set_text(png, info, job->texts, job->textCount);
  png_write_info(png, info);
  if (job->format != ISurface::FORMAT_GREY) png_set_bgr(png);
  // Memory surfaces carry a fourth byte even without alpha; it is dropped here.
  if (job->format == ISurface::FORMAT_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, job->rows);
  png_write_end(png, nullptr);
  return false;
}

}  // namespace

void CPng::getExtensions(std::vector<std::string>& extensions) const {
  extensions.push_back("png");
  extensions.push_back("PNG");
}

bool CPng::load(ISurface& surface, CFileFactory& factory, const std::string& name) {
  std::shared_ptr<CFile> file = openImageFile(factory, name);
  return file == nullptr || load(surface, *file);
}

bool CPng::load(ISurface& surface, CFile& file) {
  std::uint8_t head[16];
  if (file.read(head, sizeof head) != int(sizeof head) || !hasPngHeader(head, sizeof head)) return true;
  const int size = file.size();
  if (size <= 0 || file.seek(0, 0) != 0) return true;
  if (m_readWholeFileFirst) {
    std::vector<std::uint8_t> bytes(std::size_t(size), 0);
    if (file.read(bytes.data(), unsigned(size)) != size) return true;
    return decodeMemory(surface, bytes.data(), bytes.size());
  }
  PngSource source;
  source.file = &file;
  source.totalBytes = std::uint64_t(size);
  return decodePng(surface, source);
}

bool CPng::decodeMemory(ISurface& surface, const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || !hasPngHeader(data, size)) return true;
  PngSource source;
  source.data = data;
  source.size = size;
  source.totalBytes = size;
  return decodePng(surface, source);
}

const char* const CPng::kCommentFileMissing = "loadPngCommentsで対象のファイルが見つかりません";
const char* const CPng::kCommentsUnreadable = "loadPngCommentsで対象のファイルからコメントを読み込めません";

bool CPng::loadComments(CFileFactory& factory, const std::string& name, Comments& comments,
                        std::string& error) {
  std::shared_ptr<CFile> file = openImageFile(factory, name);
  if (file == nullptr) {
    error = kCommentFileMissing;
    return true;
  }
  if (readComments(*file, comments)) {
    error = kCommentsUnreadable;
    return true;
  }
  error.clear();
  return false;
}

bool CPng::readComments(CFile& file, Comments& comments) {
  std::uint8_t signature[8];
  if (file.read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0) return true;
  const long long total = file.size();
  for (;;) {
    std::uint8_t header[8];
    if (file.read(header, 8) != 8) return true;
    const std::uint32_t length = readBigEndian32(header);
    if (std::memcmp(header + 4, "IEND", 4) == 0) return false;
    // A chunk that claims more than the file holds is a short read, found before allocating.
    const long long remaining = total - file.tell();
    if (length > INT_MAX || (long long)length + 4 > remaining) return true;
    if (std::memcmp(header + 4, "tEXt", 4) != 0) {
      if (file.seek(int(length) + 4, 1) != 0) return true;
      continue;
    }
    std::string data(length, '\0');
    if (file.read(data.data(), length) != int(length) || file.seek(4, 1) != 0) return true;
    const std::size_t zero = data.find('\0');
    if (zero == std::string::npos)
      comments[data] = std::string();
    else
      comments[data.substr(0, zero)] = data.substr(zero + 1);
  }
}

bool CPng::savePng(ISurface& surface, std::vector<std::uint8_t>& out, int compressionLevel,
                   const Comments& comments) {
  if (compressionLevel < 0 || compressionLevel > 9) return true;
  std::vector<png_text> texts;
  for (const auto& [keyword, text] : comments) {
    png_text entry{};
    entry.compression = PNG_TEXT_COMPRESSION_NONE;
    entry.key = const_cast<char*>(keyword.c_str());
    entry.text = const_cast<char*>(text.c_str());
    entry.text_length = text.size();
    texts.push_back(entry);
  }
  CSurfaceLock lock(surface);
  std::vector<png_bytep> rows(std::size_t(std::max(surface.getHeight(), 0)));
  bool missingRow = false;
  for (std::size_t y = 0; y < rows.size(); ++y) missingRow |= (rows[y] = surface.getRow(int(y))) == nullptr;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  PngEncode job;
  job.sink.out = &out;
  job.width = surface.getWidth();
  job.height = surface.getHeight();
  job.format = surface.getFormat();
  job.compressionLevel = compressionLevel;
  job.texts = texts.data();
  job.textCount = int(texts.size());
  job.rows = rows.data();
  const std::size_t start = out.size();
  const bool failed = missingRow || info == nullptr || runPngEncode(png, info, &job);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (failed) out.resize(start);
  return failed;
}

bool CPng::savePng(ISurface& surface, std::vector<std::uint8_t>& out, int compressionLevel) {
  return savePng(surface, out, compressionLevel, Comments());
}

}  // namespace velmora
