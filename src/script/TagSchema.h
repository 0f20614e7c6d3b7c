// The tag schema: plain data declaring every built-in tag and every function of the
// var tag's "system" parameter, with their parameters (name, kind, required or optional,
// default, allowed words) and a one-line English description. The engine's tag table
// must hold exactly the tags declared here (a test keeps the two in step); the lint and
// the tag reference read the schema and nothing else.
#pragma once

#include <string>
#include <vector>

namespace velmora {

enum class TagParamKind {
  TEXT,        // any text
  INTEGER,     // a whole decimal number
  NUMBER,      // a decimal number, fractions allowed
  FLAG,        // on unless the exact text "0"
  COLOR,       // hexadecimal RRGGBB, 0xRRGGBB or AARRGGBB
  CHOICE,      // one of the words in `choices`
  LIST,        // comma-separated values
  LABEL,       // a label of the script named by the tag's "file" (or the current one)
  SCRIPT,      // a scenario file (".iet" may be left out)
  IMAGE,       // an image file (the extension may be left out)
  SOUND,       // a sound file (the extension may be left out)
  VIDEO,       // a video file (".mja" or ".ogv" may be left out)
  FONT,        // a font file
  FILE,        // any file of the game
  LAYER,       // a dotted layer id
  VARIABLE,    // a variable name
  EXPRESSION,  // an expression, usually written with "$"
};

struct TTagParam {
  const char* name;
  TagParamKind kind;
  bool required;
  const char* defaultValue;  // "" when the tag has no default to state
  const char* choices;       // CHOICE: the words allowed, separated by "|"
};

struct TTagSchema {
  std::string name;
  const char* family;  // the unit that installs the tag ("control", "layer", ...)
  std::string description;
  std::vector<TTagParam> parameters;
  // The tag accepts parameters beyond the listed ones (they are passed on).
  bool openParameters = false;
};

struct TVarFunctionSchema {
  const char* name;  // the value of "system"
  const char* description;
  std::vector<TTagParam> parameters;
};

// Every built-in tag, in the order of the reference (by family).
const std::vector<TTagSchema>& tagSchema();
const TTagSchema* findTagSchema(const std::string& name);

// Every function of the var tag's "system" parameter.
const std::vector<TVarFunctionSchema>& varFunctionSchema();
const TVarFunctionSchema* findVarFunctionSchema(const std::string& name);

// The kind's name as the reference and the lint show it ("integer", "image", ...).
const char* tagParamKindName(TagParamKind kind);

// Whether a literal value fits the parameter's kind (files and labels are not looked
// up here; any value fits TEXT). Values written with "$" are expressions, which only
// the running engine can judge, and always fit.
bool tagParamValueFits(const TTagParam& param, const std::string& value);

}  // namespace velmora
