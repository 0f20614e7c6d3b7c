// Option parsing and name conversion for the pack, unpack and list commands.
#include "PackNames.h"

#include <algorithm>

#include "file/Charset.h"

namespace velmora::tool {

// Reads the words once from left to right, so a later --charset overrides an earlier one. The
// error field keeps only the last problem seen, and parsing goes on after it.
PackOptions parsePackOptions(const std::vector<std::string>& args) {
  PackOptions options;
  options.charset = CharsetShiftJis;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--scramble") {
      options.scramble = true;
    } else if (word == "--patch") {
      options.patch = true;
    } else if (word == "--charset") {
      // A --charset given as the last word has no value: value becomes "", and the error is set
      // rather than a later word being read.
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      if (value == "sjis")
        options.charset = CharsetShiftJis;
      else if (value == "utf8")
        options.charset = CharsetUtf8;
      else
        options.error = "--charset takes sjis or utf8";
    } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
      options.error = "unknown option " + word;
    } else {
      options.positional.push_back(word);
    }
  }
  return options;
}

// Joins the path's parts with "\" in UTF-8 (for example "img/a.png" gives "img\a.png"), then
// converts the result to the target charset.
bool toEntryName(const std::filesystem::path& relative, int charset, std::string& entry) {
  std::string utf8;
  for (const auto& part : relative) {
    if (!utf8.empty()) utf8 += '\\';
    utf8 += part.u8string();
  }
  entry = convertCharset(utf8, CharsetUtf8, charset);
  // Converts the entry name back to UTF-8. If this round trip does not give back the original
  // text, the charset lost a character, so the function returns true.
  return convertCharset(entry, charset, CharsetUtf8) != utf8;
}

std::filesystem::path toRelativePath(const std::string& entry, int charset) {
  std::string utf8 = convertCharset(entry, charset, CharsetUtf8);
  std::replace(utf8.begin(), utf8.end(), '/', '\\');
  std::filesystem::path path;
  std::size_t start = 0;
  // The loop also runs when start equals the size, so the last part after the final separator is
  // kept.
  for (std::size_t end; start <= utf8.size(); start = end + 1) {
    end = utf8.find('\\', start);
    if (end == std::string::npos) end = utf8.size();
    // Empty, "." and ".." parts are dropped, so "..\a\\b" becomes "a/b".
    const std::string part = utf8.substr(start, end - start);
    // Entry names come from the archive: never let one climb out of the target folder.
    if (!part.empty() && part != "." && part != "..") path /= std::filesystem::u8path(part);
  }
  return path;
}

std::vector<std::pair<std::filesystem::path, std::uintmax_t>> listFolder(
    const std::filesystem::path& folder) {
  std::vector<std::pair<std::filesystem::path, std::uintmax_t>> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    if (item.is_regular_file()) files.emplace_back(item.path().lexically_relative(folder), item.file_size());
  // The pairs sort by path first, so the files come out in path order.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace velmora::tool
