// The HTTP unit's glue to the engine: settings from the configuration, its tags, its
// frame step and its wait source, and the save-data exchange's "unison" tag.
#include "engine/NetInstall.h"

#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
#include "net/CSaveExchange.h"
#include "net/CVelmoraHttp.h"

namespace velmora {

namespace {

// Holds both shared objects so that the one type-erased pointer installNet returns keeps them
// alive together.
struct TNetUnit {
  std::shared_ptr<CVelmoraHttp> http;
  std::shared_ptr<CSaveExchange> exchange;
};

}  // namespace

// Builds the HTTP unit from the configuration and registers its tags, its frame step and its wait
// source on the engine, then adds the exchange's "unison" tag. The engine is handed only raw
// pointers to http, so the returned pointer must live as long as those registrations.
std::shared_ptr<void> installNet(CVelmora& engine) {
  CVelmoraHttp::TSettings settings;
  settings.timeout = engine.configuration().getInt("ini.HttpTimeout");
  settings.charset = engine.charset();
  settings.noIpv4 = CVelmoraHttp::machineLacksIpv4();
  auto http = std::make_shared<CVelmoraHttp>(engine, std::make_shared<CVelmoraPackFileFactory>(), settings);
  http->registerTags([&engine](const std::string& name, IEventHost::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  engine.registerFrameParticipant(http.get(), FrameSlot::Net);
  engine.registerWaitSource(CVelmoraHttp::kWaitSource, http.get());

  CSaveExchange::TSettings exchangeSettings;
  exchangeSettings.saveFolder = engine.configuration().getString("SaveDataPath");
  exchangeSettings.charset = engine.charset();
  // Only a positive configured timeout is passed on; 0 or a negative value leaves the exchange's
  // own default in place.
  if (settings.timeout > 0) exchangeSettings.timeout = settings.timeout;
  auto exchange = std::make_shared<CSaveExchange>(exchangeSettings);
  // The handler holds its own shared copy of the exchange, so the exchange lives as long as the
  // registered tag does.
  engine.registerTag(
      "unison", [&engine, exchange](CScriptBlock& block, bool) { runUnisonTag(engine, *exchange, block); });
  auto unit = std::make_shared<TNetUnit>();
  unit->http = std::move(http);
  unit->exchange = std::move(exchange);
  return unit;
}

}  // namespace velmora
