// The response parser fed in every split: bodies must not depend on where the packets
// break, and each malformed response must fail at its own point with bounded memory.
#include "net/CHttpResponseParser.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// failure stays 0 when the parser did not fail; otherwise it holds failurePoint.
struct TParsed {
  bool complete = false;
  int failure = 0;
  int status = 0;
  std::string body;
};

// Feeds text in pieces of at most step bytes, as the socket would hand them over.
TParsed parse(const std::string& text, std::size_t step, bool closeAtEnd = false) {
  TParsed parsed;
  // The sink appends each body piece it is handed and returns false. The refusing-sink test shows
  // that returning true fails the body, so false here means the piece is accepted.
  CHttpResponseParser parser([&parsed](const char* data, std::size_t size) {
    parsed.body.append(data, size);
    return false;
  });
  // The outer loop walks the text in pieces of at most step bytes and stops as soon as the parser
  // completes or fails; any bytes after that point are never fed.
  for (std::size_t at = 0; at < text.size() && !parser.complete() && !parser.failed();) {
    const std::size_t piece = std::min(step, text.size() - at);
    std::size_t used = 0;
    // feed can use fewer bytes than it was given, as it does when it stops at the end of the
    // header block. The rest of the piece is fed again until it is used up or parsing ends.
    while (used < piece && !parser.complete() && !parser.failed())
      used += parser.feed(text.data() + at + used, piece - used);
    at += piece;
  }
  // peerClosed comes only after all the text is in, standing for the server closing the
  // connection.
  if (closeAtEnd) parser.peerClosed();
  parsed.complete = parser.complete();
  parsed.failure = parser.failed() ? parser.failurePoint() : 0;
  parsed.status = parser.statusCode();
  return parsed;
}

TEST(CHttpResponseParser, BodiesAreTheSameWhereverThePacketsBreak) {
  const struct {
    const char* name;
    std::string response;
    int status;
    std::string body;
  } cases[] = {
      {"fixed length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", 200, "hello world"},
      {"two chunks and a zero chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n", 200,
       "hello world"},
      {"chunked with trailer",
       "HTTP/1.1 201 OK\r\ntransfer-encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX: 1\r\n\r\n", 201,
       "0123456789"},
      {"empty fixed body", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404, ""},
      {"no content without length", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
  };
  for (const auto& c : cases) {
    // Every step from 1 byte to the whole response is tried, so each possible split point,
    // including one inside CR LF or inside a chunk size, is crossed once.
    for (std::size_t step = 1; step <= c.response.size(); ++step) {
      const TParsed parsed = parse(c.response, step);
      ASSERT_TRUE(parsed.complete) << c.name << " in pieces of " << step;
      EXPECT_EQ(parsed.status, c.status) << c.name;
      EXPECT_EQ(parsed.body, c.body) << c.name << " in pieces of " << step;
    }
  }
}

// Lookups use lower-case names. Repeated names join with ", ", and a line starting with a tab
// continues the previous value after a single space.
TEST(CHttpResponseParser, HeaderNamesAreLowerCasedAndRepeatsAndContinuationsJoin) {
  CHttpResponseParser parser;
  const std::string text =
      "HTTP/1.1 200 OK\r\nX-Multi: a\r\nx-multi: b\r\nX-Long: first\r\n\tsecond\r\nContent-Length: 0\r\n\r\n";
  parser.feed(text.data(), text.size());
  ASSERT_TRUE(parser.complete());
  EXPECT_EQ(parser.header("x-multi"), "a, b");
  EXPECT_EQ(parser.header("x-long"), "first second");
}

// The first feed stops right after the blank line. Its return value counts the header bytes only,
// leaving "moved" unread for a caller that may redirect instead.
TEST(CHttpResponseParser, StopsAfterTheHeaderBlockSoTheCallerCanRedirect) {
  CHttpResponseParser parser;
  const std::string text = "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 5\r\n\r\nmoved";
  const std::size_t used = parser.feed(text.data(), text.size());
  EXPECT_TRUE(parser.headerJustCompleted());
  EXPECT_EQ(text.substr(used), "moved");
  EXPECT_EQ(parser.header("location"), "/x");
}

TEST(CHttpResponseParser, MalformedResponsesFailAtTheirOwnPoint) {
  using P = CHttpResponseParser;
  const struct {
    const char* name;
    std::string response;
    bool closeAtEnd;
    int point;
  } cases[] = {
      {"status line without a code", "HTTP/1.1 OK\r\n\r\n", false, P::FAIL_STATUS_LINE},
      {"not HTTP at all", "SSH-2.0-x\r\n\r\n", false, P::FAIL_STATUS_LINE},
      {"header line without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", false, P::FAIL_HEADER_NAME},
      {"header line without a colon", "HTTP/1.1 200 OK\r\nnocolon\r\n\r\n", false, P::FAIL_HEADER_NAME},
      {"bare line feed in a header", "HTTP/1.1 200 OK\r\nA: b\nC: d\r\n\r\n", false, P::FAIL_HEADER_LINE},
      {"neither length nor encoding", "HTTP/1.1 200 OK\r\n\r\nbody", false, P::FAIL_NO_LENGTH},
      {"length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, P::FAIL_NO_LENGTH},
      {"encoding other than chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false,
       P::FAIL_NOT_CHUNKED},
      {"chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
       P::FAIL_CHUNK_SIZE},
      {"chunk size past any body",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", false,
       P::FAIL_CHUNK_SIZE},
      {"chunk without its CR LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY", false,
       P::FAIL_CHUNK_END},
      {"connection ended inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true,
       P::FAIL_CLOSED_EARLY},
      {"connection ended inside the header", "HTTP/1.1 200 OK\r\nContent-", true, P::FAIL_CLOSED_EARLY},
  };
  for (const auto& c : cases) {
    // Every case is fed three bytes at a time; only the two closed-early cases call peerClosed.
    const TParsed parsed = parse(c.response, 3, c.closeAtEnd);
    EXPECT_FALSE(parsed.complete) << c.name;
    EXPECT_EQ(parsed.failure, c.point) << c.name;
  }
}

// 4096-byte blocks are fed until the parser fails. The final bound shows the failure comes within
// one block of kMaxHeaderBytes, and the 100-times cap only keeps the loop finite.
TEST(CHttpResponseParser, AHeaderThatNeverEndsFailsOnceTheLimitIsReached) {
  CHttpResponseParser parser;
  const std::string start = "HTTP/1.1 200 OK\r\nX-Pad: ";
  parser.feed(start.data(), start.size());
  const std::string block(4096, 'a');
  std::size_t fed = start.size();
  while (!parser.failed() && fed < 100 * CHttpResponseParser::kMaxHeaderBytes) {
    parser.feed(block.data(), block.size());
    fed += block.size();
  }
  EXPECT_EQ(parser.failurePoint(), CHttpResponseParser::FAIL_HEADER_TOO_LARGE);
  EXPECT_LE(fed, CHttpResponseParser::kMaxHeaderBytes + block.size());
}

TEST(CHttpResponseParser, ASinkThatRefusesFailsTheBody) {
  CHttpResponseParser parser([](const char*, std::size_t) { return true; });
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  // As with the redirect test, the first feed stops at the end of the header. The second hands
  // "abc" to a sink that returns true, which fails the body.
  std::size_t used = parser.feed(text.data(), text.size());
  parser.feed(text.data() + used, text.size() - used);
  EXPECT_EQ(parser.failurePoint(), CHttpResponseParser::FAIL_BODY_SINK);
}

}  // namespace
}  // namespace velmora
