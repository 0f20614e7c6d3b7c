// IScriptVariables: what the engine core and its tag units need from the variables
// (scoped names, expressions and the local frames of calls). Every call succeeds; a
// failed expression gives "".
#pragma once

#include <map>
#include <string>

namespace velmora {

class CScriptBlock;
class CVelmoraVariables;

class IScriptVariables {
 public:
  virtual ~IScriptVariables() = default;

  // Reads look in the top local frame first, then in the main map.
  virtual std::string getString(const std::string& name) = 0;
  virtual int getInt(const std::string& name) = 0;
  virtual bool exists(const std::string& name) = 0;
  // Writes always go to the main map.
  virtual void setString(const std::string& name, const std::string& value) = 0;
  virtual void setInt(const std::string& name, int value) = 0;
  virtual void erase(const std::string& name) = 0;
  // Erases every variable whose name begins with neither "g." nor "s.".
  virtual void eraseGameVariables() = 0;

  // The string form of the expression's result, "" when it fails.
  virtual std::string compute(const std::string& expression) = 0;

  virtual void pushFrame() = 0;
  virtual void popFrame() = 0;
  // Writes into the top local frame (a macro's parameters); nothing without a frame.
  virtual void setLocal(const std::string& name, const std::string& value) = 0;

  // Every variable of the main map (all scopes), name to string form.
  virtual std::map<std::string, std::string> mainMap() = 0;
  // The full store the "var" tag works on; nullptr when these variables have none (the
  // tag is then not installed).
  virtual CVelmoraVariables* varTagStore() { return nullptr; }
};

}  // namespace velmora
