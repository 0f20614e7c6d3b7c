// CVelmoraPackFile: the engine's file. A name resolves through the magic path table
// (":name\rest"), then as a loose file, then inside the pack archives, so a loose
// file always overrides an archived one.
#pragma once

#include <map>
#include <string>

#include "file/CPackFile.h"
#include "file/Charset.h"

namespace velmora {

class CVelmoraPackFile : public CPackFile {
 public:
  std::shared_ptr<CFile> clone(bool copyState) const override;
  bool open(const char* name) override;

  // The process-wide magic path table (changed on the main thread only).
  static void setMagicPath(const std::string& magicName, const std::string& prefix);
  static std::map<std::string, std::string> magicPaths();

  // Applies the magic path rule; false when the name is a magic path that cannot resolve.
  // The magic name ends at the first '\' or '/' that is not part of a multi-byte character.
  static bool resolveMagicPath(const std::string& name, std::string& resolved, int charset = CharsetUtf8);
};

class CVelmoraPackFileFactory : public CFileFactory {
 public:
  std::shared_ptr<CFile> create() override;
};

}  // namespace velmora
