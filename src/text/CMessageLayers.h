// CMessageLayers: the message layers as the stage sees them. Each new message layer gets
// its own glyph renderer with the three fonts over the game's files and a text layer
// whose character sprites are image layers; an unlayered one is registered with the
// stage (drawn after the layer tree in id order, found through the "~name" ids of the
// layer tags), a layered one is a node of the layer tree under its id instead.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "display/CStage.h"
#include "text/CMessageText.h"
#include "text/CTextLayer.h"

namespace velmora {

class CFileFactory;

class CMessageLayers : public IMessageLayerHost {
 public:
  CMessageLayers(CStage& stage, std::shared_ptr<CFileFactory> files, int charsetMode,
                 CTextLayer::Logger logger);

  std::shared_ptr<CTextLayer> createTextLayer(const std::string& id) override;
  void setLayered(const std::string& id, bool layered) override;

  // Forgets every layer (the stage has discarded its own references at a reset).
  void clear() { m_layers.clear(); }
  const std::map<std::string, std::shared_ptr<CTextLayer>>& layers() const { return m_layers; }

 private:
  CStage& m_stage;
  std::shared_ptr<CFileFactory> m_files;
  int m_charsetMode;
  CTextLayer::Logger m_logger;
  std::map<std::string, std::shared_ptr<CTextLayer>> m_layers;
};

}  // namespace velmora
