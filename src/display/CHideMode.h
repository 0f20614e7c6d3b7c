// CHideMode: the layers the hide mode takes off the screen. hide makes the fore page of
// each listed layer invisible and remembers exactly those pages; showAgain makes them
// visible again. A page the script already keeps invisible is not the mode's to show.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {

class IDisplayObject;
class IStage;

class CHideMode {
 public:
  void hide(IStage& stage, const std::set<std::string>& layerIds);
  void showAgain();
  // Forgets the hidden pages without showing them (the stage is being emptied).
  void forget() { m_hidden.clear(); }

 private:
  std::vector<std::weak_ptr<IDisplayObject>> m_hidden;
};

}  // namespace velmora
