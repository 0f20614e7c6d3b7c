// Message layers on the stage: their fonts, sprites and place in the drawing order.
#include "text/CMessageLayers.h"

#include "display/CVelmoraLayer.h"
#include "text/CFontGlyphSource.h"
#include "text/CFontRenderer.h"
#include "text/CLinkableTextLayer.h"
#include "text/TextSprites.h"

namespace velmora {

CMessageLayers::CMessageLayers(CStage& stage, std::shared_ptr<CFileFactory> files, int charsetMode,
                               CTextLayer::Logger logger)
    : m_stage(stage), m_files(std::move(files)), m_charsetMode(charsetMode), m_logger(std::move(logger)) {}

std::shared_ptr<CTextLayer> CMessageLayers::createTextLayer(const std::string& id) {
  const std::shared_ptr<IGraphicsRenderer>& renderer = m_stage.getRenderer();
  auto glyphs = std::make_shared<CFontGlyphSource>(CFontRenderer::create(m_charsetMode, m_files, renderer));
  auto text = std::make_shared<CLinkableTextLayer>(std::move(glyphs), makeImageSpriteFactory(renderer), renderer);
  text->setCharsetMode(m_charsetMode);
  text->setLogger(m_logger);
  m_layers[id] = text;
  m_stage.setMessageLayer(id, text);
  return text;
}

// A layered message layer is drawn in tree order, so the stage no longer draws it on
// top; its node shows the same text layer.
void CMessageLayers::setLayered(const std::string& id, bool layered) {
  const auto found = m_layers.find(id);
  // The unnamed layer has no place in the layer tree.
  if (found == m_layers.end() || id.empty()) return;
  const std::shared_ptr<CVelmoraLayer>& root = m_stage.getRoot();
  if (layered) {
    m_stage.setMessageLayer(id, nullptr);
    root->setLayer(
        id, std::make_shared<CVelmoraLayer>(m_stage.getRenderer(), found->second, root->getReleaser()));
  } else {
    root->setLayer(id, nullptr);
    m_stage.setMessageLayer(id, found->second);
  }
  m_stage.requestFullRedraw();
}

}  // namespace velmora
