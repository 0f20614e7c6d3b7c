// Test videos made in memory with libjpeg and libtheora's encoder.
#include "VideoTestSupport.h"

#include <jpeglib.h>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmora::test {

// Compresses into a buffer that jpeg_mem_dest allocates. The bytes are copied out and the buffer
// is released with std::free. Quality 100 keeps the flat colour close to the input.
Bytes makeJpeg(int width, int height, TRgb colour, bool grey) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row serves every scanline, because the image is a single colour; a grey image stores only
  // the colour's red.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * (grey ? 1 : 3));
  for (int x = 0; x < width; ++x) {
    if (grey) {
      row[x] = static_cast<unsigned char>(colour.r);
    } else {
      row[x * 3] = static_cast<unsigned char>(colour.r);
      row[x * 3 + 1] = static_cast<unsigned char>(colour.g);
      row[x * 3 + 2] = static_cast<unsigned char>(colour.b);
    }
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

namespace {

// Little-endian: 10 becomes the bytes 0A 00 00 00.
void put32(Bytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append(Bytes& bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// With flush set, ogg_stream_flush also emits a partly filled page, so every packet queued so far
// ends up in bytes. ogg_stream_pageout emits only pages the library considers full.
void appendPages(Bytes& bytes, ogg_stream_state& stream, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    bytes.insert(bytes.end(), page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
  }
}

// BT.601 video range.
void toYCbCr(TRgb c, int& y, int& cb, int& cr) {
  // For kRed: y = 16 + 65.481 + 0.5 gives 81, cb = 128 - 37.797 + 0.5 gives 90, and cr = 128 + 112
  // + 0.5 gives 240.
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  y = static_cast<int>(16 + 65.481 * r + 128.553 * g + 24.966 * b + 0.5);
  cb = static_cast<int>(128 - 37.797 * r - 74.203 * g + 112.0 * b + 0.5);
  cr = static_cast<int>(128 + 112.0 * r - 93.786 * g - 18.214 * b + 0.5);
}

}  // namespace

// The header is "MJA", a mask flag and the fps. Each frame follows as a 32-bit size and its bytes,
// with its mask directly after it the same way. A non-empty masks needs at least as many entries
// as frames.
Bytes makeMja(int fps, const std::vector<Bytes>& frames, const std::vector<Bytes>& masks) {
  Bytes bytes = {'M', 'J', 'A', static_cast<std::uint8_t>(masks.empty() ? 0 : 1)};
  put32(bytes, static_cast<std::uint32_t>(fps));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    put32(bytes, static_cast<std::uint32_t>(frames[i].size()));
    append(bytes, frames[i]);
    if (!masks.empty()) {
      put32(bytes, static_cast<std::uint32_t>(masks[i].size()));
      append(bytes, masks[i]);
    }
  }
  return bytes;
}

Bytes makeTheora(const TTheoraSpec& spec, const std::vector<TRgb>& frames) {
  th_info info;
  th_info_init(&info);
  // Theora codes whole 16-pixel macroblocks, so picture plus offset is rounded up: 32 + 6 = 38
  // gives a width of 48, and 16 + 4 = 20 gives a height of 32.
  info.frame_width = static_cast<ogg_uint32_t>((spec.width + spec.pictureX + 15) & ~15);
  info.frame_height = static_cast<ogg_uint32_t>((spec.height + spec.pictureY + 15) & ~15);
  info.pic_width = static_cast<ogg_uint32_t>(spec.width);
  info.pic_height = static_cast<ogg_uint32_t>(spec.height);
  info.pic_x = static_cast<ogg_uint32_t>(spec.pictureX);
  info.pic_y = static_cast<ogg_uint32_t>(spec.pictureY);
  info.fps_numerator = static_cast<ogg_uint32_t>(spec.fps);
  info.fps_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.quality = 63;
  // A granule shift of 6 allows keyframes up to 2^6 = 64 frames apart, the largest keyframeEvery
  // the tests use.
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  if (!encoder) throw std::runtime_error("theora encoder");
  ogg_uint32_t keyframes = static_cast<ogg_uint32_t>(spec.keyframeEvery);
  // Forces the keyframe spacing to spec.keyframeEvery, so the tests decide between all keyframes
  // and a single one.
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyframes, sizeof(keyframes));

  ogg_stream_state stream;
  // Any serial number works, because the file holds only this one logical stream.
  ogg_stream_init(&stream, 1234);
  Bytes bytes;
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  bool first = true;
  // The Ogg mapping of Theora puts the first header packet alone on the first page. The remaining
  // headers are flushed together below, so that frame data starts on a page of its own.
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&stream, &packet);
    if (first) appendPages(bytes, stream, true);  // the first header packet has its own page
    first = false;
  }
  appendPages(bytes, stream, true);

  const int width = static_cast<int>(info.frame_width), height = static_cast<int>(info.frame_height);
  // 4:2:0 chroma planes have half the width and half the height. Both dimensions are multiples of
  // 16, so the divisions are exact.
  std::vector<unsigned char> planes[3] = {std::vector<unsigned char>(width * height),
                                          std::vector<unsigned char>(width * height / 4),
                                          std::vector<unsigned char>(width * height / 4)};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    int y, cb, cr, py, pcb, pcr;
    toYCbCr(frames[f], y, cb, cr);
    toYCbCr(spec.padding, py, pcb, pcr);
    for (int row = 0; row < height; ++row)
      for (int x = 0; x < width; ++x) {
        // Pixels outside the picture rectangle get the padding colour, which lets the offset test
        // see whether padding leaks into the picture.
        const bool inside = x >= spec.pictureX && x < spec.pictureX + spec.width && row >= spec.pictureY &&
                            row < spec.pictureY + spec.height;
        planes[0][row * width + x] = static_cast<unsigned char>(inside ? y : py);
        // Each 2x2 block takes its chroma from its top-left pixel.
        if (row % 2 == 0 && x % 2 == 0) {
          planes[1][(row / 2) * (width / 2) + x / 2] = static_cast<unsigned char>(inside ? cb : pcb);
          planes[2][(row / 2) * (width / 2) + x / 2] = static_cast<unsigned char>(inside ? cr : pcr);
        }
      }
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p) {
      buffer[p].width = p == 0 ? width : width / 2;
      buffer[p].height = p == 0 ? height : height / 2;
      buffer[p].stride = buffer[p].width;
      buffer[p].data = planes[p].data();
    }
    th_encode_ycbcr_in(encoder, buffer);
    // Marking the final frame makes the encoder finish the stream. Without frames this loop never
    // runs and the file holds only headers.
    const int last = f + 1 == frames.size() ? 1 : 0;
    while (th_encode_packetout(encoder, last, &packet) > 0) ogg_stream_packetin(&stream, &packet);
    appendPages(bytes, stream, true);  // a page a frame, so that a cut file loses only its tail
  }
  // Flushes anything still queued after the last frame's page.
  appendPages(bytes, stream, true);
  ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);
  return bytes;
}

// mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
TempFolder::TempFolder() {
  char pattern[] = "/tmp/velmora-video-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
  m_path = pattern;
}

// The error_code overload of remove_all does not throw, so a failed cleanup cannot escape the
// destructor.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

// Returns the full path. An existing file of that name is truncated, which is why the tests can
// reuse names such as "bad.ogv".
std::string TempFolder::write(const std::string& name, const Bytes& bytes) const {
  const std::string file = path(name);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// A nonzero result of CFile::open is taken as failure and gives null.
std::shared_ptr<CFile> openFile(const std::string& path) {
  auto file = std::make_shared<CFile>();
  if (file->open(path.c_str())) return nullptr;
  return file;
}

// Reads the 32-bit value as ARGB: 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
TPixel pixelAt(ISurface& surface, int x, int y) {
  const std::uint32_t value = surface.getPixel(TPoint<int>(x, y));
  return {static_cast<int>((value >> 16) & 255), static_cast<int>((value >> 8) & 255),
          static_cast<int>(value & 255), static_cast<int>(value >> 24)};
}

// Alpha is ignored; the tests check it on its own.
bool near(const TPixel& pixel, TRgb colour, int tolerance) {
  return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
         std::abs(pixel.b - colour.b) <= tolerance;
}

}  // namespace velmora::test
