// CTransitionTags: the "flip", "trans", "takess" and "savess" tags. A transition shows
// the back pages over the fore pages through the stage's transition layer (a cross-fade
// of its alpha, or a rule image that reveals its dark parts first) and commits them when
// its tween ends or when finishTransition is called. At most one transition tween runs;
// its id is 0 when none does.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class CTweenRegistry;
class IScriptHost;
class IStage;

class CTransitionTags {
 public:
  using TagHandler = std::function<void(CScriptBlock& block, bool replaying)>;
  using Register = std::function<void(const std::string& name, TagHandler handler)>;
  // Where "savess" writes: the save-data directory (the engine's "SaveDataPath").
  using SaveDirectory = std::function<std::string()>;

  CTransitionTags(IScriptHost& host, IStage& stage, SaveDirectory saveDirectory, CTweenRegistry& tweens);
  ~CTransitionTags();
  CTransitionTags(const CTransitionTags&) = delete;
  CTransitionTags& operator=(const CTransitionTags&) = delete;

  // Registers the four tags through the engine's registration hook.
  void registerTags(const Register& add);

  // Ends the running transition at once: the back pages are committed, the remembered
  // status returns and "s.clickskip" becomes 1. The engine calls it while the status is 2
  // (transition) on a decided advance key or while skipping. Nothing when none runs.
  void finishTransition();
  bool transitionRunning() const { return m_tweenId != 0; }

  void flip(CScriptBlock& block);
  void trans(CScriptBlock& block);
  void takess(CScriptBlock& block);
  void savess(CScriptBlock& block);

 private:
  void startCrossFade(int time);
  bool startRule(CScriptBlock& block, int time);
  bool prepareRuleSurface(CScriptBlock& block);
  void waitForTransition(const CScriptBlock& block);
  void waitOneFrame();
  void endTransition();
  void endRunningTransition();
  bool writeSaveFile(CScriptBlock& block, const std::string& name, const std::vector<unsigned char>& bytes);

  IScriptHost& m_host;
  IStage& m_stage;
  SaveDirectory m_saveDirectory;
  CTweenRegistry& m_tweens;
  int m_tweenId = 0;
};

}  // namespace velmora
