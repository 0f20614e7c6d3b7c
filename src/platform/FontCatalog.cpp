// fontconfig behind the font catalogue. Only outline faces are listed: bitmap-only
// faces cannot be rasterised at an arbitrary size.
#include "platform/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig itself loses a small block while it matches against Debian's default
// configuration (a bare match in a C program shows the same 288 bytes). The leak
// checker of sanitized builds is told to ignore what fontconfig allocates, so that our
// own leaks still fail the tests of every program that matches system fonts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace velmora::platform {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct Catalog {
  bool loaded = false;
  std::vector<InstalledFamily> families;
};

Catalog& catalog() {
  static Catalog instance;
  return instance;
}

bool coversJapanese(FcPattern* pattern) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

bool isFixedPitch(FcPattern* pattern) {
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

void loadCatalog(Catalog& into) {
  into.loaded = true;
  into.families.clear();
  if (!FcInit()) return;
  PatternPtr query(FcPatternCreate());
  FcPatternAddBool(query.get(), FC_OUTLINE, FcTrue);
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SPACING, FC_OUTLINE, static_cast<char*>(nullptr)));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, query.get(), objects.get()));
  if (!fonts) return;
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      const std::string name(reinterpret_cast<const char*>(family));
      if (!seen.insert(name).second) continue;
      into.families.push_back({name, coversJapanese(font), isFixedPitch(font)});
    }
  }
}

bool hasFamily(const std::string& family) {
  for (const auto& entry : installedFamilies())
    if (entry.name == family) return true;
  return false;
}

}  // namespace

const std::vector<InstalledFamily>& installedFamilies() {
  Catalog& current = catalog();
  if (!current.loaded) loadCatalog(current);
  return current.families;
}

bool locateFace(const std::string& family, bool bold, bool italic, FaceLocation& location) {
  // fontconfig substitutes any name it does not know; only installed families count.
  if (!hasFamily(family)) return false;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return false;
  location.file = reinterpret_cast<const char*>(file);
  location.index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &location.index);
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  location.bold = weight >= FC_WEIGHT_DEMIBOLD;
  location.italic = slant != FC_SLANT_ROMAN;
  return true;
}

void reloadFontCatalog() {
  catalog().loaded = false;
  catalog().families.clear();
  FcInitReinitialize();
}

}  // namespace velmora::platform
