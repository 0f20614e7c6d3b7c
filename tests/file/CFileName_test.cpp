// Path splitting, normalisation and URL parsing.
#include "file/CFileName.h"

#include <gtest/gtest.h>

#include <string>

#include "file/CUrl.h"
#include "file/Charset.h"

namespace velmora {
namespace {

TEST(CFileNameTest, TakesPathsApart) {
  struct Case {
    std::string path, directory, directoryWithSeparator, fileName, baseName, extension, withoutExtension;
  };
  // The last dot splits base name from extension, so ".ini" has an empty base name and "x.tar.gz"
  // has base name "x.tar". A dot in the directory, as in "dir.d", is not an extension. A trailing
  // separator leaves the file name empty, and a leading separator leaves the directory empty.
  const Case cases[] = {
      {"abc", "", "", "abc", "abc", "", "abc"},
      {"x.tar.gz", "", "", "x.tar.gz", "x.tar", "gz", "x.tar"},
      {"dir.d\\file", "dir.d", "dir.d\\", "file", "file", "", "dir.d\\file"},
      {"a\\b\\c.png", "a\\b", "a\\b\\", "c.png", "c", "png", "a\\b\\c"},
      {"a\\", "a", "a\\", "", "", "", "a\\"},
      {"\\top.iet", "", "", "top.iet", "top", "iet", "top"},
      {"", "", "", "", "", "", ""},
      {".ini", "", "", ".ini", "", "ini", ""},
  };
  for (const auto& c : cases) {
    CFileName name(c.path);
    EXPECT_EQ(name.directory(), c.directory) << c.path;
    EXPECT_EQ(name.directoryWithSeparator(), c.directoryWithSeparator) << c.path;
    EXPECT_EQ(name.fileName(), c.fileName) << c.path;
    EXPECT_EQ(name.baseName(), c.baseName) << c.path;
    EXPECT_EQ(name.extension(), c.extension) << c.path;
    EXPECT_EQ(name.pathWithoutExtension(), c.withoutExtension) << c.path;
  }
}

// With the Shift_JIS charset set, a backslash byte that follows a lead byte belongs to that
// character. Only the one real separator in the middle splits the path.
TEST(CFileNameTest, ShiftJisTrailByteIsNoSeparator) {
  // "表.png" in folder "ソ": both characters end in the byte of '\'.
  CFileName name("\x83\x5C\\\x95\x5C.png");
  name.setCharset(CharsetShiftJis);
  EXPECT_EQ(name.directory(), "\x83\x5C");
  EXPECT_EQ(name.fileName(), "\x95\x5C.png");
  EXPECT_EQ(name.baseName(), "\x95\x5C");
  EXPECT_EQ(name.extension(), "png");
  // A lone two-byte character with a backslash trail byte is treated as a bare file name with no
  // directory.
  CFileName bare("\x95\x5C");
  bare.setCharset(CharsetShiftJis);
  EXPECT_EQ(bare.directory(), "");
  EXPECT_EQ(bare.fileName(), "\x95\x5C");
}

// "." segments are dropped and ".." removes the segment before it. A ".." above the root is
// discarded, for example "/a/../.." gives "/". Empty text becomes "/", doubled separators are
// kept, and a leading separator survives only if it was given. For example, "a/b/../../c" removes
// b and then a, leaving "c".
TEST(CFileNameTest, Normalize) {
  const CFileName url("", '/');
  struct Case {
    std::string path, normalized;
  };
  const Case cases[] = {
      {"/a/./b/../c/", "/a/c/"}, {"../a", "a"}, {"", "/"},        {"/", "/"},     {"a/b/..", "a"},
      {"/a/../..", "/"},         {"/..", "/"},  {"a//b", "a//b"}, {"./x/.", "x"}, {"/p", "/p"},
      {"a/b/../../c", "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(url.normalize(c.path), c.normalized) << c.path;
  // The byte after the 0x95 lead byte is taken into that character, so "\x95\x5Cx" forms one
  // segment. The following ".." then removes the whole segment.
  CFileName sjis("", '\\');
  sjis.setCharset(CharsetShiftJis);
  EXPECT_EQ(sjis.normalize("a\\\x95\\x\\..\\b"), "a\\b");
  EXPECT_EQ(sjis.normalize("\x95\x5C\\..\\b"), "b");
}

// The scheme keeps its "://". A host given in brackets loses the brackets, but an unclosed bracket
// stays in the host as written. "name:80" without a scheme still yields a host and a port. The
// path is normalized, as in "/a/./b/../c.php" becoming "/a/c.php". The fragment begins at the last
// '#' after the query, so a '#' that comes before '?' stays in the path.
TEST(CUrlTest, ParsesTheParts) {
  struct Case {
    std::string text, scheme, host, port, path, query, fragment;
  };
  const Case cases[] = {
      {"x://[::1]:8080/p?q#f", "x://", "::1", "8080", "/p", "?q", "#f"},
      {"name:80", "", "name", "80", "", "", ""},
      {"http://example.com/a/./b/../c.php?x=1&y=2", "http://", "example.com", "", "/a/c.php", "?x=1&y=2", ""},
      {"http://h/p#frag", "http://", "h", "", "/p", "", "#frag"},
      {"http://h/p?a#b?c#d", "http://", "h", "", "/p", "?a#b?c", "#d"},
      {"http://h/p#f?q", "http://", "h", "", "/p#f", "?q", ""},
      {"http://[::1]/", "http://", "::1", "", "/", "", ""},
      {"http://[fe80::1", "http://", "[fe80::1", "", "", "", ""},
      {"http://h", "http://", "h", "", "", "", ""},
      {"http://h?x=1", "http://", "h", "", "", "?x=1", ""},
      {"", "", "", "", "", "", ""},
      {"/only/path", "", "", "", "/only/path", "", ""},
  };
  for (const auto& c : cases) {
    const CUrl url(c.text);
    EXPECT_EQ(url.scheme(), c.scheme) << c.text;
    EXPECT_EQ(url.host(), c.host) << c.text;
    EXPECT_EQ(url.port(), c.port) << c.text;
    EXPECT_EQ(url.path(), c.path) << c.text;
    EXPECT_EQ(url.query(), c.query) << c.text;
    EXPECT_EQ(url.fragment(), c.fragment) << c.text;
  }
}

// fileName() is taken from the path without the query. parse() replaces every earlier part, so the
// old query disappears, and the path "/" has no file name.
TEST(CUrlTest, FileNameOfTheUrlPath) {
  CUrl url("http://h/dl/save01.dat?v=2");
  EXPECT_EQ(url.separator(), '/');
  EXPECT_EQ(url.fileName(), "save01.dat");
  url.parse("https://other:8443/");
  EXPECT_EQ(url.host(), "other");
  EXPECT_EQ(url.port(), "8443");
  EXPECT_EQ(url.fileName(), "");
  EXPECT_EQ(url.query(), "");
}

}  // namespace
}  // namespace velmora
