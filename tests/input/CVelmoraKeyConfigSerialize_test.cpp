// The saved form of the key configuration: the role map as field 1 (roles ascending,
// each with its codes ascending), the wheel flags left out, and damaged images that
// leave the configuration as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraKeyConfig.h"
#include "save/CSerializer.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const CSerializer::Image& image) {
  return image ? Bytes(image->data(), image->data() + image->size()) : Bytes();
}

Bytes saved(const CVelmoraKeyConfig& config) {
  CSerializer writer;
  config.serialize(writer);
  return bytesOf(writer.finish());
}

void load(CVelmoraKeyConfig& config, const Bytes& image) {
  CSerializer reader;
  ASSERT_FALSE(reader.attach(image.data(), image.size()));
  config.deserialize(reader);
}

void appendU32(Bytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void setU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class KeyConfigSerializeTest : public ::testing::Test {
 protected:
  CVelmoraInput m_input{std::make_shared<CScriptedInputSource>()};
  CVelmoraKeyConfig m_config{&m_input};

  // Role 0: Enter and the left button (and the wheel, which is not saved); role 5: Up.
  void makeSmallConfig() {
    m_config.setRoleCodes({});
    for (int code : {13, 1, 137}) m_config.addKey(0, code);
    m_config.addKey(5, 38);
  }
};

TEST_F(KeyConfigSerializeTest, SmallConfigHasAFixedImage) {
  makeSmallConfig();
  Bytes expected;
  appendU32(expected, 2);  // roles
  for (std::uint32_t value : {0u, 2u, 1u, 13u}) appendU32(expected, value);
  for (std::uint32_t value : {5u, 1u, 38u}) appendU32(expected, value);
  // Table section: one object (the root, key 0) with field 1 at offset 0; then where
  // the section begins.
  for (std::uint32_t value : {1u, 0u, 1u, 1u, 0u, 32u}) appendU32(expected, value);
  EXPECT_EQ(saved(m_config), expected);
}

TEST_F(KeyConfigSerializeTest, RoundTripKeepsTheRoleMapAndTheReadersWheelFlags) {
  m_config.clearRole(CVelmoraKeyConfig::ROLE_ADVANCE);
  m_config.addKey(CVelmoraKeyConfig::ROLE_ADVANCE, 66);
  m_config.addKey(CVelmoraKeyConfig::ROLE_ENTER_AVOID, 300);
  m_config.addKey(CVelmoraKeyConfig::ROLE_ENTER_AVOID, 70);
  m_config.clearRole(CVelmoraKeyConfig::ROLE_HIDE);
  m_config.addKey(CVelmoraKeyConfig::ROLE_HIDE, 136);  // a wheel flag only: not saved
  const Bytes image = saved(m_config);

  CVelmoraKeyConfig restored(&m_input);
  load(restored, image);
  EXPECT_EQ(restored.roleCodes(), m_config.roleCodes());
  EXPECT_EQ(restored.keysOf(CVelmoraKeyConfig::ROLE_ENTER_AVOID), (std::set<int>{70, 300}));
  // Wheel flags are not part of the image: the reader keeps its own (the defaults).
  EXPECT_EQ(restored.keysOf(CVelmoraKeyConfig::ROLE_ADVANCE), (std::set<int>{66, 137}));
  EXPECT_TRUE(restored.keysOf(CVelmoraKeyConfig::ROLE_HIDE).empty());
}

TEST_F(KeyConfigSerializeTest, DamagedImagesLeaveTheConfigurationAlone) {
  makeSmallConfig();
  const Bytes good = saved(m_config);
  struct Case {
    const char* name;
    std::size_t offset;  // the u32 to replace
    std::uint32_t value;
  };
  const Case cases[] = {
      {"role count past the end", 0, 1000},   {"role count at the limit of a u32", 0, 0xFFFFFFFFu},
      {"code count past the end", 8, 7},      {"last role's code count past the end", 24, 2},
      {"no field 1 (renamed)", 44, 2},        {"field offset on the last code", 48, 28},
      {"field offset past the data", 48, 30},
  };
  for (const Case& c : cases) {
    Bytes image = good;
    setU32(image, c.offset, c.value);
    CVelmoraKeyConfig config(&m_input);
    const CKeyConfig::RoleCodes defaults = config.roleCodes();
    load(config, image);
    EXPECT_EQ(config.roleCodes(), defaults) << c.name;
    EXPECT_EQ(config.keysOf(CVelmoraKeyConfig::ROLE_ADVANCE), (std::set<int>{1, 13, 137})) << c.name;
  }
}

TEST_F(KeyConfigSerializeTest, WheelCodesInAnImageDoNotEnterTheCodeSets) {
  // A hand-made image that lists 136 and 137 among a role's codes.
  CSerializer writer;
  writer.field(1);
  writer.put(std::map<std::int32_t, std::set<std::int32_t>>{{0, {13, 136, 137}}});
  load(m_config, bytesOf(writer.finish()));
  EXPECT_EQ(m_config.roleCodes(), (CKeyConfig::RoleCodes{{0, {13}}}));
}

}  // namespace
}  // namespace velmora
