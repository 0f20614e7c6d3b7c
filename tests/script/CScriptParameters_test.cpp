// The flat parameter set must behave as the sorted string map it replaces: the same
// order (bytes compared unsigned), one entry per name, the same results from lookups,
// inserts and erases, and the same saved bytes inside a script block.
#include "core/CScriptParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "save/CSerializer.h"
#include "script/CScriptBlock.h"

namespace velmora {
namespace {

using Map = std::map<std::string, std::string>;

std::vector<std::pair<std::string, std::string>> entries(const CScriptParameters& parameters) {
  return {parameters.begin(), parameters.end()};
}
std::vector<std::pair<std::string, std::string>> entries(const Map& map) {
  return {map.begin(), map.end()};
}

TEST(CScriptParametersTest, RandomOperationsMatchAStringMap) {
  // Names include an internal name, a high byte and a prefix of another name, where a
  // signed byte comparison or a prefix slip would change the order.
  const std::vector<std::string> names = {"",  "0",        "1",    "10",   "\vindex", "id",
                                          "i", "\x82\xA0", "file", "time", "data"};
  std::mt19937 random(7);
  Map map;
  CScriptParameters parameters;
  for (int step = 0; step < 4000; ++step) {
    const std::string& name = names[random() % names.size()];
    const std::string value = std::to_string(step);
    switch (random() % 5) {
      case 0:
        map[name] = value;
        parameters.assign(name, value);
        break;
      case 1:
        ASSERT_EQ(parameters.insert({name, value}).second, map.insert({name, value}).second) << name;
        break;
      case 2:
        ASSERT_EQ(parameters.erase(name), map.erase(name)) << name;
        break;
      case 3:
        ASSERT_EQ(parameters[name], map[name]) << name;
        break;
      default: {
        const auto found = parameters.find(name);
        ASSERT_EQ(found == parameters.end(), map.find(name) == map.end()) << name;
        if (found != parameters.end()) {
          ASSERT_EQ(found->first, name);
          ASSERT_EQ(found->second, map.at(name));
        }
        ASSERT_EQ(parameters.count(name), map.count(name));
      }
    }
    ASSERT_EQ(entries(parameters), entries(map)) << "step " << step;
  }
  EXPECT_EQ(CScriptParameters(map), parameters);
  EXPECT_EQ(parameters.toMap(), map);
}

TEST(CScriptParametersTest, BraceListKeepsTheFirstOfEqualNamesAndPairsKeepTheLast) {
  const CScriptParameters braced{{"x", "1"}, {"a", "2"}, {"x", "3"}};
  EXPECT_EQ(braced.toMap(), (Map{{"a", "2"}, {"x", "1"}}));

  // As a tag's parameters: in source order, a later equal name replacing the earlier
  // one; more pairs than fit the sorter's stack space too.
  std::vector<CScriptParameters::value_type> pairs = {{"x", "1"}, {"a", "2"}, {"x", "3"}, {"", "4"}};
  EXPECT_EQ(CScriptParameters::fromPairs(pairs).toMap(), (Map{{"", "4"}, {"a", "2"}, {"x", "3"}}));
  pairs.clear();
  Map expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = std::to_string((i * 7) % 23);
    pairs.emplace_back(name, std::to_string(i));
    expected[name] = std::to_string(i);
  }
  const CScriptParameters many = CScriptParameters::fromPairs(pairs);
  EXPECT_EQ(many.toMap(), expected);
  EXPECT_EQ(entries(many), entries(expected));
  pairs.clear();
  EXPECT_TRUE(CScriptParameters::fromPairs(pairs).empty());
}

TEST(CScriptParametersTest, BlockSavesItsParametersAsTheSerializerSavesAStringMap) {
  const Map map = {{"id", "bg"}, {"file", "\x82\xA0.png"}, {CScriptBlock::kIndexParam, "3"}, {"", "e"}};
  CScriptBlock block("lyc", 12);
  for (const auto& [name, value] : map) block.set(name, value);
  CSerializer fromBlock;
  block.serialize(fromBlock);

  CSerializer fromMap;
  fromMap.field(2);
  fromMap.put(std::int32_t{12});
  fromMap.field(3);
  fromMap.put(std::string("lyc"));
  fromMap.field(4);
  fromMap.put(map);

  const CSerializer::Image a = fromBlock.finish(), b = fromMap.finish();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::string(a->data(), a->data() + a->size()), std::string(b->data(), b->data() + b->size()));
}

TEST(CScriptParametersTest, OriginFileIsSharedAndTakesPartInEquality) {
  CScriptBlock a("print", 3), b("print", 3);
  a.setFile(std::string("macro") + ".iet");
  b.setFile("macro.iet");
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.file(), &b.file());  // one copy of the name however many blocks hold it
  b.setFile("other.iet");
  EXPECT_NE(a, b);
  b.setFile("");
  EXPECT_EQ(b, CScriptBlock("print", 3));
  EXPECT_EQ(b.file(), "");
  const CScriptBlock copy = a;
  EXPECT_EQ(copy.file(), "macro.iet");
}

}  // namespace
}  // namespace velmora
