// CScriptBlock: one executable element of a scenario (a tag, a text run, a
// click-wait mark or a parser-made jump). A value type, copied freely.
// Parameter names that begin with a vertical tab are internal: never written by
// authors and left out of logs. The origin file name is interned: blocks hold a
// pointer to one shared, never-freed copy per distinct name, so copying a block never
// copies it and a parsed block (no origin file) pays only the pointer.
#pragma once

#include <string>

#include "core/CScriptParameters.h"
#include "save/ISerializable.h"

namespace velmora {

class CScriptBlock : public ISerializable {
 public:
  using Parameters = CScriptParameters;

  static constexpr char kInternalPrefix = '\v';
  static const char* const kGotoName;    // "\vgoto"
  static const char* const kIndexParam;  // "\vindex"

  CScriptBlock() = default;
  explicit CScriptBlock(std::string name, int line = 0) : m_name(std::move(name)), m_line(line) {}
  CScriptBlock(std::string name, std::string parameter, std::string value, int line = 0)
      : m_name(std::move(name)), m_line(line) {
    m_parameters.assign(parameter, std::move(value));
  }
  virtual ~CScriptBlock() = default;
  CScriptBlock(const CScriptBlock&) = default;
  CScriptBlock& operator=(const CScriptBlock&) = default;
  CScriptBlock(CScriptBlock&&) = default;
  CScriptBlock& operator=(CScriptBlock&&) = default;

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  int line() const { return m_line; }
  void setLine(int line) { m_line = line; }
  const std::string& file() const;
  void setFile(const std::string& file);

  Parameters& parameters() { return m_parameters; }
  const Parameters& parameters() const { return m_parameters; }
  bool has(const std::string& parameter) const { return m_parameters.find(parameter) != m_parameters.end(); }
  // "" when absent.
  const std::string& get(const std::string& parameter) const;
  std::string get(const std::string& parameter, const std::string& fallback) const;
  void set(const std::string& parameter, std::string value) {
    m_parameters.assign(parameter, std::move(value));
  }
  void erase(const std::string& parameter) { m_parameters.erase(parameter); }

  // The log form: [name param="value" ...], internal parameters left out.
  std::string text() const;

  bool operator==(const CScriptBlock& other) const {
    return m_name == other.m_name && m_parameters == other.m_parameters && m_file == other.m_file &&
           m_line == other.m_line;
  }
  bool operator!=(const CScriptBlock& other) const { return !(*this == other); }

  // Fields 2 line, 3 name, 4 parameters; the origin file is not saved.
  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;

 private:
  std::string m_name;
  Parameters m_parameters;
  const std::string* m_file = nullptr;  // interned; null for no origin file
  int m_line = 0;
};

}  // namespace velmora
