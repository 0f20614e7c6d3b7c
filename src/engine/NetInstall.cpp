// The HTTP unit's glue to the engine: settings from the configuration, its tags, its
// frame step and its wait source.
#include "engine/NetInstall.h"

#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
#include "net/CVelmoraHttp.h"

namespace velmora {

std::shared_ptr<void> installNet(CVelmora& engine) {
  CVelmoraHttp::TSettings settings;
  settings.timeout = engine.configuration().getInt("ini.HttpTimeout");
  settings.charset = engine.charset();
  settings.noIpv4 = CVelmoraHttp::machineLacksIpv4();
  auto http = std::make_shared<CVelmoraHttp>(engine, std::make_shared<CVelmoraPackFileFactory>(), settings);
  http->registerTags([&engine](const std::string& name, IEventHost::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  engine.registerFrameParticipant(http.get());
  engine.registerWaitSource(CVelmoraHttp::kWaitSource, http.get());
  return http;
}

}  // namespace velmora
