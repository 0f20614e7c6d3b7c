// Saved form of script blocks: fields 2 line, 3 name, 4 parameters, and the old text
// blocks whose name held the text.
#include <gtest/gtest.h>

#include "save/CSerializer.h"
#include "script/CScriptBlock.h"

namespace velmora {
namespace {

// Name, line and parameters (including kIndexParam and non-ASCII bytes) survive the round trip.
// The origin file is not saved and comes back empty. A negative line is kept.
TEST(CScriptBlockSerializeTest, RoundTripsNameLineAndParametersButNotTheFile) {
  CScriptBlock out("lyc", 12);
  out.set("id", "bg");
  out.set("file", "\x82\xA0.png");
  out.set(CScriptBlock::kIndexParam, "3");
  out.setFile("macro.iet");
  CSerializer writer;
  writer.put(std::vector<CScriptBlock>{out, CScriptBlock("@", -4)});
  CSerializer reader;
  ASSERT_FALSE(reader.attach(writer.finish()));
  std::vector<CScriptBlock> in;
  ASSERT_FALSE(reader.get(in));
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].name(), "lyc");
  EXPECT_EQ(in[0].line(), 12);
  EXPECT_EQ(in[0].parameters(), out.parameters());
  EXPECT_EQ(in[0].file(), "");
  // A block with no parameters and no file compares equal after loading.
  EXPECT_EQ(in[1], CScriptBlock("@", -4));
}

// Saves with a kind in field 1 and text in field 3 turn into print blocks. Kind 0 becomes "print"
// with the text in data. Kind 1, or no field 1, keeps the text as the name. With no field 2 the
// line is 0.
TEST(CScriptBlockSerializeTest, OldTextBlockBecomesAPrintBlock) {
  struct Case {
    bool withKind;
    std::int32_t kind;
    const char* name;
    const char* data;
  };
  const Case cases[] = {{true, 0, "print", "Hello"}, {true, 1, "Hello", ""}, {false, 0, "Hello", ""}};
  for (const Case& c : cases) {
    CSerializer writer;
    if (c.withKind) {
      writer.field(1);
      writer.put(c.kind);
    }
    writer.field(3);
    writer.put(std::string("Hello"));
    CSerializer reader;
    ASSERT_FALSE(reader.attach(writer.finish()));
    CScriptBlock block;
    block.deserialize(reader);
    EXPECT_EQ(block.name(), c.name);
    EXPECT_EQ(block.get("data"), c.data);
    EXPECT_EQ(block.line(), 0);
  }
}

}  // namespace
}  // namespace velmora
