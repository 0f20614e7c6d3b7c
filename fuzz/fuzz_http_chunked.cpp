// Fuzz target: the chunked-body decoder, behind a fixed header block, fed byte by byte
// and at once; the decoded body must never exceed the input and both feeds must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/CHttpResponseParser.h"

namespace {

std::string decode(const std::string& text, std::size_t step, int& state) {
  std::string body;
  velmora::CHttpResponseParser parser([&body](const char* data, std::size_t length) {
    body.append(data, length);
    return false;
  });
  std::size_t at = 0;
  while (at < text.size() && !parser.complete() && !parser.failed()) {
    const std::size_t piece = step < text.size() - at ? step : text.size() - at;
    std::size_t used = 0;
    while (used < piece && !parser.complete() && !parser.failed())
      used += parser.feed(text.data() + at + used, piece - used);
    at += piece;
  }
  state = parser.state();
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                           std::string(reinterpret_cast<const char*>(data), size);
  int wholeState = 0;
  int byteState = 0;
  const std::string whole = decode(text, text.size(), wholeState);
  const std::string bytes = decode(text, 1, byteState);
  if (whole != bytes || wholeState != byteState || whole.size() > size) std::abort();
  return 0;
}
