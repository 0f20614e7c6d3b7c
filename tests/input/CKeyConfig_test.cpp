// Roles: the default table, wheel flags, role down and decided, the Alt+Enter rule.
#include <gtest/gtest.h>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraKeyConfig.h"

namespace velmora {
namespace {

// The config is bound to the fixture's input, which is declared first so it exists before the
// config is built.
class CKeyConfigTest : public ::testing::Test {
 protected:
  std::shared_ptr<CScriptedInputSource> m_source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput m_input{m_source};
  CVelmoraKeyConfig m_config{&m_input};
  int m_now = 0;

  void frame() { m_input.update(m_now += 16); }
};

TEST_F(CKeyConfigTest, DefaultRoles) {
  // Roles 4, 10 and 13 share this set. Each expected set includes the wheel codes 136 and 137,
  // which keysOf adds from a role's wheel flags.
  const std::set<int> any = {1,   2,   13,  16,  17,  27,  32,  38,  40, 65,
                             136, 137, 139, 140, 143, 151, 152, 153, 154};
  const std::set<int> expected[CVelmoraKeyConfig::ROLE_COUNT] = {
      {1, 13, 137},
      {2, 27, 139},
      {2, 27, 139},
      {32, 154},
      any,
      {38, 136, 151},
      {2, 27, 139},
      {38, 136, 151},
      {40, 137, 153},
      {65, 143},
      any,
      {2, 16, 17, 27, 32, 38, 40, 65, 136, 139, 140, 143, 151, 152, 153, 154},
      {16, 152},
      any,
      {17, 140},
      {},
      {},
  };
  for (int role = 0; role < CVelmoraKeyConfig::ROLE_COUNT; ++role)
    EXPECT_EQ(m_config.keysOf(role), expected[role]) << "role " << role;
  // Wheel codes live only in the flags, never in the code sets.
  for (const auto& role : m_config.roleCodes()) {
    EXPECT_EQ(role.second.count(136), 0u);
    EXPECT_EQ(role.second.count(137), 0u);
  }
}

TEST_F(CKeyConfigTest, WheelAndEnterDecideUnlessAltIsHeld) {
  CKeyConfig config(&m_input);
  // A plain CKeyConfig starts empty. Role 20 gets the wheel-up flag (136) and Enter (13).
  config.addKey(20, 136);
  config.addKey(20, 13);

  m_source->command("wheel +1");
  frame();
  EXPECT_TRUE(config.isRoleDecided(20));
  EXPECT_FALSE(config.isRoleDecided(20));  // the notch was consumed

  m_source->command("key 13 down");
  frame();
  EXPECT_TRUE(config.isRoleDecided(20));
  m_source->command("key 13 up");
  frame();

  // With Alt (18) held, Enter still makes the role down but does not decide it.
  m_source->command("key 18 down");
  m_source->command("key 13 down");
  frame();
  EXPECT_FALSE(config.isRoleDecided(20));
  EXPECT_TRUE(config.isRoleDown(20));
  // A role without Enter is not affected by the window-mode switch.
  CKeyConfig alt(&m_input);
  alt.addKey(0, 18);
  EXPECT_TRUE(alt.isRoleDecided(0));
}

TEST_F(CKeyConfigTest, RoleDownAndRebinding) {
  m_source->command("key 17 down");
  frame();
  frame();
  // The second frame of holding Ctrl: the role is still down, but with no new edge it does not
  // decide. Role 99 is not in the table and reads as not down.
  EXPECT_TRUE(m_config.isRoleDown(CVelmoraKeyConfig::ROLE_CONTROL_SKIP));
  EXPECT_FALSE(m_config.isRoleDecided(CVelmoraKeyConfig::ROLE_CONTROL_SKIP));  // no new edge
  EXPECT_FALSE(m_config.isRoleDown(CVelmoraKeyConfig::ROLE_ADVANCE));
  EXPECT_FALSE(m_config.isRoleDown(99));

  // −120 is one notch toward the user (code 137), which this role holds in its default set.
  m_source->postWheel(-120);
  frame();
  EXPECT_TRUE(m_config.isRoleDown(CVelmoraKeyConfig::ROLE_BACKLOG_FORWARD));

  // Rebinding as the "keyconfig" tag does: clear, then add each code.
  m_config.clearRole(CVelmoraKeyConfig::ROLE_ADVANCE);
  m_config.addKey(CVelmoraKeyConfig::ROLE_ADVANCE, 32);
  EXPECT_EQ(m_config.keysOf(CVelmoraKeyConfig::ROLE_ADVANCE), std::set<int>({32}));
  m_source->postWheel(-120);
  frame();
  EXPECT_FALSE(m_config.isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));

  // The saved form carries code sets only; the wheel flags stay as they were.
  m_config.setRoleCodes({{CVelmoraKeyConfig::ROLE_OPEN_BACKLOG, {38, 137}}});
  EXPECT_EQ(m_config.keysOf(CVelmoraKeyConfig::ROLE_OPEN_BACKLOG), std::set<int>({38, 136}));
  EXPECT_EQ(m_config.keysOf(CVelmoraKeyConfig::ROLE_HIDE), std::set<int>());
}

TEST_F(CKeyConfigTest, BindsToTheFirstInputByDefault) {
  // A default-built config binds to CInputBase::primary(), the first input created. A second input
  // does not replace it.
  CVelmoraKeyConfig config;
  EXPECT_EQ(config.input(), &m_input);
  auto otherSource = std::make_shared<CScriptedInputSource>();
  CVelmoraInput other(otherSource);
  EXPECT_EQ(CInputBase::primary(), &m_input);
}

TEST(CScriptedInputSourceTest, Commands) {
  CScriptedInputSource source;
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {"key 13 down", true},
      {"key a down", true},
      {"key 256 down", false},
      {"key 13 hold", false},
      {"button 3 click", true},
      {"button 4 down", false},
      {"wheel +2", true},
      {"wheel 2", false},
      {"mouse at 10,-4", true},
      {"mouse at 10", false},
      {"mouse outside", true},
      {"focus off", true},
      {"joystick attach", true},
      {"joystick axis w 1", false},
      {"joystick hat 4 0", false},
      {"joystick hat 1 centre", true},
      {"joystick button 31 up", true},
      {"", false},
      {"dance", false},
  };
  // An empty reply means the line was accepted. "key a" presses 'A', button 3 is the middle
  // button, and "wheel +2" queues two 120 deltas. A count without a sign is refused.
  for (const Case& c : cases) EXPECT_EQ(source.command(c.line).empty(), c.ok) << c.line;
  EXPECT_TRUE(source.isKeyDown('A'));
  EXPECT_TRUE(source.isKeyDown(KEY_MBUTTON));
  EXPECT_EQ(source.takeWheelDeltas(), std::vector<int>({120, 120}));
  EXPECT_EQ(source.cursorClientPosition(), TPoint<int>(10, -4));
  EXPECT_FALSE(source.isCursorInClient());
  EXPECT_FALSE(source.isForeground());
}

}  // namespace
}  // namespace velmora
