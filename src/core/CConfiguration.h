// CConfiguration: typed start-up settings by key (the parsed command line, the paths and
// every "ini." key of the configuration). The program fills one store at start-up and
// hands it down; readers get "", 0 or false for an absent key, whatever type was asked for.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <variant>

namespace velmora {

class CConfiguration {
 public:
  using StringMap = std::map<std::string, std::string>;

  virtual ~CConfiguration() = default;

  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);
  void setMap(const std::string& key, const StringMap& value);

  // A value of another type than asked for reads as absent.
  std::string getString(const std::string& key) const;
  int getInt(const std::string& key) const;
  bool getBool(const std::string& key) const;
  StringMap getMap(const std::string& key) const;
  bool has(const std::string& key) const { return m_values.count(key) != 0; }

  // A store without any key, for units built without a configuration.
  static const CConfiguration& empty();

 private:
  using Value = std::variant<bool, int, std::string, StringMap>;
  std::unordered_map<std::string, Value> m_values;
};

}  // namespace velmora
