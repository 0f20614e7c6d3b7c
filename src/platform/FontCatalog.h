// The installed outline faces, found through fontconfig: what the system font and the
// var tag's "get_font" enumerate, and where a family's face file lives. Family names are
// UTF-8 (every localised name of a face is listed). The catalogue is read once and kept
// until reloadFontCatalog, which also re-reads FONTCONFIG_FILE (tests point it at a
// configuration of their own).
#pragma once

#include <string>
#include <vector>

namespace velmora::platform {

struct InstalledFamily {
  std::string name;        // UTF-8
  bool japanese = false;   // the face covers Japanese (fontconfig's "ja" orthography)
  bool monospace = false;  // fixed pitch, including dual-width CJK faces
};

// One entry per family name, in the order fontconfig lists them (duplicates dropped).
const std::vector<InstalledFamily>& installedFamilies();

// The file and face index of the installed face that best matches the family with the
// weight (bold) and slant (italic) asked for; bold/italic tell what the file really
// offers, so that the caller can synthesise the rest. False when the family is unknown.
struct FaceLocation {
  std::string file;
  int index = 0;
  bool bold = false;
  bool italic = false;
};
bool locateFace(const std::string& family, bool bold, bool italic, FaceLocation& location);

// Forgets the catalogue and re-reads the fontconfig configuration.
void reloadFontCatalog();

}  // namespace velmora::platform
