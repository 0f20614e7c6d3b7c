// The tag schema against the engine as the program builds it (usual services, a
// stage and input, so every tag family): every registered tag has a schema entry and every
// entry a registered tag; likewise for the var tag's functions. Also the value checks
// the lint relies on.
#include "script/TagSchema.h"

#include <gtest/gtest.h>

#include <set>

#include "display/CStage.h"
#include "engine/CEngineInput.h"
#include "engine/CVelmora.h"
#include "engine/EngineServices.h"
#include "input/CScriptedInputSource.h"
#include "render/CGdiRenderer.h"
#include "script/CVarTag.h"

namespace velmora {
namespace {

// Builds the engine with a 64x48 headless stage and scripted input so that every tag family
// registers, then collects the tag names that do not start with CScriptBlock::kInternalPrefix. The
// empty() check guards name[0], so an empty name would be kept and reported against the schema.
std::set<std::string> registeredTags() {
  CVelmora::Services services = makeEngineServices();
  CStage::TSettings settings;
  settings.width = 64;
  settings.height = 48;
  services.stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(64, 48),
                                            [](ISurface&, const std::string&) { return true; });
  auto source = std::make_shared<CScriptedInputSource>();
  auto input = std::make_unique<CEngineInput>(source, source);
  services.input = std::move(input);
  CVelmora engine(std::move(services));
  // gtest evaluates the streamed message only when the expectation fails, so front() is reached
  // only when tagErrors() is non-empty.
  EXPECT_TRUE(engine.tagErrors().empty()) << engine.tagErrors().front();
  std::set<std::string> names;
  for (const std::string& name : engine.tagNames())
    if (name.empty() || name[0] != CScriptBlock::kInternalPrefix) names.insert(name);
  return names;
}

// Three checks: no schema name appears twice, each entry has a description, and the schema and the
// registered tags match in both directions. Each direction's failure names the tag that is missing
// from the other side.
TEST(TagSchemaTest, DeclaresExactlyTheRegisteredTags) {
  std::set<std::string> declared;
  for (const TTagSchema& tag : tagSchema()) {
    // insert().second is false when the name is already in the set, which marks a duplicate entry.
    EXPECT_TRUE(declared.insert(tag.name).second) << "declared twice: " << tag.name;
    EXPECT_FALSE(tag.description.empty()) << tag.name;
  }
  const std::set<std::string> registered = registeredTags();
  for (const std::string& name : registered)
    EXPECT_TRUE(declared.count(name)) << "not in the schema: " << name;
  for (const std::string& name : declared) EXPECT_TRUE(registered.count(name)) << "not registered: " << name;
}

// The comparison is done on sets, so the order of functionNames() and any repeats in it do not
// affect the result.
TEST(TagSchemaTest, DeclaresExactlyTheVarFunctions) {
  std::set<std::string> declared;
  for (const TVarFunctionSchema& function : varFunctionSchema()) declared.insert(function.name);
  const std::vector<std::string> answered = CVarTag().functionNames();
  const std::set<std::string> registered(answered.begin(), answered.end());
  EXPECT_EQ(declared, registered);
}

// These cases show that an INTEGER takes a sign but rejects fractions and empty text, and that an
// expression such as "$x+1" passes. A COLOR takes six hex digits or "0x" with eight, but rejects
// three digits and names. A CHOICE must equal one of the '|'-separated options exactly, so the
// prefix "ad" fails. TEXT accepts even a stray '['.
TEST(TagSchemaTest, ChecksLiteralValuesByKind) {
  struct Case {
    TagParamKind kind;
    const char* choices;
    const char* value;
    bool fits;
  };
  const Case cases[] = {
      {TagParamKind::INTEGER, "", "42", true},
      {TagParamKind::INTEGER, "", "-7", true},
      {TagParamKind::INTEGER, "", "4.5", false},
      {TagParamKind::INTEGER, "", "abc", false},
      {TagParamKind::INTEGER, "", "", false},
      {TagParamKind::INTEGER, "", "$x+1", true},
      {TagParamKind::NUMBER, "", "-0.5", true},
      {TagParamKind::NUMBER, "", "1.2.3", false},
      {TagParamKind::NUMBER, "", "10px", false},
      {TagParamKind::COLOR, "", "FF0000", true},
      {TagParamKind::COLOR, "", "0x80FF0000", true},
      {TagParamKind::COLOR, "", "red", false},
      {TagParamKind::COLOR, "", "FFF", false},
      {TagParamKind::CHOICE, "init|add|end", "add", true},
      {TagParamKind::CHOICE, "init|add|end", "ad", false},
      {TagParamKind::CHOICE, "0|1|2", "3", false},
      {TagParamKind::TEXT, "", "[anything", true},
  };
  for (const Case& c : cases) {
    // Only the kind and the choices change between cases; the name and the other fields stay
    // fixed.
    const TTagParam param{"p", c.kind, false, "", c.choices};
    EXPECT_EQ(tagParamValueFits(param, c.value), c.fits)
        << tagParamKindName(c.kind) << " '" << c.value << "'";
  }
}

}  // namespace
}  // namespace velmora
