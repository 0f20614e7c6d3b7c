// Text tweens of a CTextLayer: the delay sequences that stagger them (per character,
// ruby spread over its base, per block; shuffled copies for random delays), starting
// them in the tween registry, and page clears that let the old lines leave through
// removal tweens. The layer keeps only tween ids; the registry owns the tweens, and each
// tween holds its target weakly, so lines may go while their tweens still run.
#include <algorithm>
#include <limits>

#include "display/CTweenSettings.h"
#include "display/TTween.h"
#include "save/CSerializer.h"
#include "text/CTextLayer.h"

namespace velmora {

namespace {

float currentValue(const CDisplayObject& target, int param) {
  switch (param) {
    case CTextLayer::CTweenInfo::LEFT:
      return target.getX();
    case CTextLayer::CTweenInfo::TOP:
      return target.getY();
    case CTextLayer::CTweenInfo::ALPHA:
      return target.getAlpha();
    case CTextLayer::CTweenInfo::XSCALE:
      return target.getXScale();
    case CTextLayer::CTweenInfo::YSCALE:
      return target.getYScale();
    default:
      return target.getRotate();
  }
}

// delay x step in whole ms, held inside int (TTween holds it further).
int stepDelay(int delay, float step) {
  const double ms = static_cast<double>(delay) * static_cast<double>(step);
  if (!(ms > 0)) return 0;
  return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

}  // namespace

template <class Self, class Fields>
void CTextLayer::CTweenInfo::describeFields(Self& self, Fields& fields) {
  fields(1, self.param), fields(2, self.entire), fields(3, self.ease), fields(4, self.diff);
  fields(5, self.time), fields(6, self.delay), fields(7, self.randomdelay), fields(8, self.reserved);
  fields(9, self.direction);
}

void CTextLayer::CTweenInfo::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

void CTextLayer::CTweenInfo::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
}

bool CTextLayer::CTweenInfo::operator==(const CTweenInfo& o) const {
  return param == o.param && entire == o.entire && ease == o.ease && diff == o.diff && time == o.time &&
         delay == o.delay && randomdelay == o.randomdelay && reserved == o.reserved &&
         direction == o.direction;
}

// The tweened blocks of some lines (those whose first character is at or after the
// start index) with their three delay sequences and shuffled copies.
class CTextLayer::CTweenStarter {
 public:
  CTweenStarter(const std::vector<LinePtr>& lines, int startIndex, std::mt19937& random) {
    float baseBefore = 0;
    std::vector<float> pageBlockSteps;
    for (const LinePtr& line : lines) {
      for (const BlockPtr& block : line->blocks()) {
        pageBlockSteps.push_back(baseBefore);
        baseBefore += static_cast<float>(block->base.size());
        if (block->hasCharacters() && block->firstCharIndex() >= startIndex) addBlock(block);
      }
    }
    m_blockSteps.assign(pageBlockSteps.begin(), pageBlockSteps.begin() + static_cast<long>(m_blocks.size()));
    m_shuffledCharSteps = shuffled(m_charSteps, random);
    m_shuffledRubySteps = shuffled(m_rubySteps, random);
    m_shuffledBlockSteps = shuffled(m_blockSteps, random);
  }

  // Starts the tweens of info and appends their ids.
  void start(const CTweenInfo& info, CTweenRegistry& registry, std::vector<int>& ids) const {
    if (info.param < CTweenInfo::LEFT || info.param >= CTweenInfo::UNKNOWN) return;
    if (info.entire) {
      const std::vector<float>& steps = info.randomdelay ? m_shuffledBlockSteps : m_blockSteps;
      for (std::size_t i = 0; i < m_blocks.size(); ++i) startOne(m_blocks[i], steps[i], info, registry, ids);
      return;
    }
    const std::vector<float>& charSteps = info.randomdelay ? m_shuffledCharSteps : m_charSteps;
    const std::vector<float>& rubySteps = info.randomdelay ? m_shuffledRubySteps : m_rubySteps;
    std::size_t baseAt = 0, rubyAt = 0;
    for (const BlockPtr& block : m_blocks) {
      for (const CharPtr& character : block->base)
        startCharacter(character, charSteps[baseAt++], info, registry, ids);
      for (const CharPtr& character : block->ruby)
        startCharacter(character, rubySteps[rubyAt++], info, registry, ids);
    }
  }

 private:
  void addBlock(const BlockPtr& block) {
    m_blocks.push_back(block);
    const float first = static_cast<float>(m_charSteps.size());
    for (std::size_t i = 0; i < block->base.size(); ++i) m_charSteps.push_back(first + static_cast<float>(i));
    const float base = static_cast<float>(block->base.size()), ruby = static_cast<float>(block->ruby.size());
    for (std::size_t k = 0; k < block->ruby.size(); ++k)
      m_rubySteps.push_back(first + static_cast<float>(k) * base / ruby);
  }

  static std::vector<float> shuffled(std::vector<float> steps, std::mt19937& random) {
    std::shuffle(steps.begin(), steps.end(), random);
    return steps;
  }

  // A character without a sprite shows nothing to animate, but keeps its step.
  static void startCharacter(const CharPtr& character, float step, const CTweenInfo& info,
                             CTweenRegistry& registry, std::vector<int>& ids) {
    if (character->sprite()) startOne(character, step, info, registry, ids);
  }

  template <class Target>
  static void startOne(const std::shared_ptr<Target>& target, float step, const CTweenInfo& info,
                       CTweenRegistry& registry, std::vector<int>& ids) {
    const float value = currentValue(*target, info.param);
    const bool appear = info.direction == 0;
    const float from = appear ? value + info.diff : value;
    const float to = appear ? value : value + info.diff;
    auto tween = std::make_unique<TTween<float>>(
        makePropertySetter(target, static_cast<TweenProperty>(info.param)), from, to, info.time);
    tween->setEasing(info.ease).setDelay(stepDelay(info.delay, step));
    if (appear) tween->applyFrom();
    ids.push_back(registry.add(std::move(tween)));
  }

  std::vector<BlockPtr> m_blocks;
  std::vector<float> m_charSteps, m_rubySteps, m_blockSteps;
  std::vector<float> m_shuffledCharSteps, m_shuffledRubySteps, m_shuffledBlockSteps;
};

void CTextLayer::applyTweens(const TweenList& list, bool continueFrom) {
  arrange();
  if (!continueFrom) m_tweenStart = 0;
  const CTweenStarter starter(m_lines, m_tweenStart, m_random);
  for (const CTweenInfo& info : list) starter.start(info, m_tweens, m_runningTweens);
  m_tweenStart = m_characterCounter;
}

void CTextLayer::finishTweens() {
  std::vector<int> ids;
  ids.swap(m_runningTweens);
  m_tweens.finishEach(std::move(ids));
}

void CTextLayer::finishTweensAndUnarrange() {
  finishTweens();
  m_arranged = false;
}

bool CTextLayer::tweensDone() const {
  return std::none_of(m_runningTweens.begin(), m_runningTweens.end(),
                      [this](int id) { return m_tweens.contains(id); });
}

bool CTextLayer::leavingTweensDone() const {
  return std::none_of(m_leavingTweens.begin(), m_leavingTweens.end(),
                      [this](int id) { return m_tweens.contains(id); });
}

void CTextLayer::finishLeavingTweens() {
  std::vector<int> ids;
  ids.swap(m_leavingTweens);
  m_tweens.finishEach(std::move(ids));
}

// Lines whose removal tweens have all ended are no longer drawn; ids of ended tweens
// of the current text are forgotten, so the list does not grow page after page.
void CTextLayer::dropLeavingLines() {
  if (!m_leavingLines.empty() && leavingTweensDone()) {
    m_leavingLines.clear();
    m_leavingTweens.clear();
  }
  m_runningTweens.erase(std::remove_if(m_runningTweens.begin(), m_runningTweens.end(),
                                       [this](int id) { return !m_tweens.contains(id); }),
                        m_runningTweens.end());
}

void CTextLayer::clearPage(const TweenList& outTweens) {
  const bool hasText = std::any_of(m_lines.begin(), m_lines.end(), [](const LinePtr& line) {
    return std::any_of(line->blocks().begin(), line->blocks().end(),
                       [](const BlockPtr& block) { return block->hasCharacters(); });
  });
  if (hasText) {
    finishTweens();
    std::vector<int> leaving;
    leaving.swap(m_leavingTweens);
    m_tweens.finishEach(std::move(leaving));
    m_leavingLines.clear();
    if (!outTweens.empty()) {
      arrange();
      const CTweenStarter starter(m_lines, 0, m_random);
      for (const CTweenInfo& info : outTweens) starter.start(info, m_tweens, m_leavingTweens);
      m_leavingLines = std::move(m_lines);
    }
  }
  m_lines.clear();
  m_lines.push_back(makeLine());
  m_lineTop = 0;
  m_characterCounter = 0;
  m_tweenStart = 0;
  m_movedBack = false;
  m_arranged = false;
  if (!m_indents.empty()) currentLine()->addBlock(makeSpacer(m_indents.back()));
}

}  // namespace velmora
