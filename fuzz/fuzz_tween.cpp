// Layer tween tags with arbitrary parameters, curve shapes and frame times: reading them,
// running them through a sequence and the registry, stopping and finishing them. Every
// value a tween writes must be a number; anything else aborts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/CTweenRegistry.h"
#include "display/CTweenSequence.h"
#include "display/CTweenSettings.h"

namespace {

// Input: one command a line. "key=value" adds a tag parameter; "tween" starts a tween
// from the parameters so far (with "p1"/"p2" as curve shape); "open" and "close" bracket
// a sequence; "@N" runs a frame at time N; "finish", "stop" end the last tween.
void run(const std::string& text) {
  velmora::CTweenRegistry registry;
  velmora::CTweenSequence sequence;
  velmora::CTweenSettings::Parameters parameters;
  int last = -1;
  std::istringstream lines(text);
  std::string line;
  auto check = [](float value) {
    if (std::isnan(value)) std::abort();
  };
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      parameters[line.substr(0, equals)] = line.substr(equals + 1);
    } else if (line == "tween") {
      const auto settings = velmora::CTweenSettings::read(parameters);
      auto tween = settings.makeTween(check, [&registry, &last] { registry.stop(last); });
      tween->setEasing(settings.easing(), std::strtod(parameters["p1"].c_str(), nullptr),
                       std::strtod(parameters["p2"].c_str(), nullptr));
      const int id = sequence.start(std::move(tween), "node", registry);
      if (id >= 0) last = id;
    } else if (line == "open") {
      sequence.open();
    } else if (line == "close") {
      std::vector<std::string> nodes;
      last = sequence.close(registry, nodes);
    } else if (line.size() > 1 && line[0] == '@') {
      registry.update(static_cast<std::uint32_t>(std::strtoul(line.c_str() + 1, nullptr, 10)));
    } else if (line == "finish") {
      registry.finish(last);
    } else if (line == "stop") {
      registry.stop(last);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
