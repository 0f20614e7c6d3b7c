// Fuzz target: whole HTTP responses through the incremental parser, fed at once and in
// pieces whose sizes come from the input, checking that both agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/CHttpResponseParser.h"

namespace {

struct TResult {
  int state;
  int status;
  std::string body;
};

TResult parseInPieces(const char* text, std::size_t size, std::size_t step) {
  TResult result{};
  velmora::CHttpResponseParser parser([&result](const char* data, std::size_t length) {
    result.body.append(data, length);
    return result.body.size() > (1u << 20);
  });
  std::size_t at = 0;
  while (at < size && !parser.complete() && !parser.failed()) {
    const std::size_t piece = step < size - at ? step : size - at;
    std::size_t used = 0;
    while (used < piece && !parser.complete() && !parser.failed())
      used += parser.feed(text + at + used, piece - used);
    at += piece;
  }
  if (at >= size) parser.peerClosed();
  result.state = parser.state();
  result.status = parser.statusCode();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 17;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const TResult whole = parseInPieces(text, size - 1, size);
  const TResult pieces = parseInPieces(text, size - 1, step);
  // Where the packets break must not change what a response means.
  if (whole.state != pieces.state || whole.status != pieces.status || whole.body != pieces.body) std::abort();
  return 0;
}
