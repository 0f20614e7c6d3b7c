// The lint's checks. Values written with "$" are expressions the engine computes while
// the game runs, so only literal values are checked against the schema, the files and
// the labels.
#include "CGameLint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "render/CImageLoaders.h"
#include "script/MessageCatalogue.h"
#include "script/TagSchema.h"

namespace velmora::tool {

namespace {

// A name counts as internal when it starts with the script block's internal prefix; the empty name
// does not.
bool isInternal(const std::string& name) {
  return !name.empty() && name[0] == CScriptBlock::kInternalPrefix;
}

// The empty value counts as literal. Only a value starting with "$" is an expression that is left
// unchecked.
bool isLiteral(const std::string& value) {
  return value.empty() || value[0] != '$';
}

// Only all-digit names such as "0" or "12" count, which is how values given without a parameter
// name are keyed; the empty name does not.
bool isPositional(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

const TTagParam* findParam(const std::vector<TTagParam>& params, const std::string& name) {
  for (const TTagParam& param : params)
    if (name == param.name) return &param;
  return nullptr;
}

// The choices text "a|b|c" reads "one of a,b,c".
std::string kindText(const TTagParam& param) {
  if (param.kind != TagParamKind::CHOICE)
    return std::string("a value of kind ") + tagParamKindName(param.kind);
  std::string choices = param.choices;
  std::replace(choices.begin(), choices.end(), '|', ',');
  return "one of " + choices;
}

// The parameters a block may carry: the tag's own, and for "var" those of its function.
std::vector<TTagParam> allowedParams(const TTagSchema& tag, const CScriptBlock& block) {
  // For "var" the value of "system" selects the function schema. A name with no schema adds
  // nothing, so those parameters are then reported as unknown.
  std::vector<TTagParam> params = tag.parameters;
  if (tag.name == "var") {
    if (const TVarFunctionSchema* function = findVarFunctionSchema(block.get("system")))
      params.insert(params.end(), function->parameters.begin(), function->parameters.end());
  }
  return params;
}

bool drawsOnBackPage(const CScriptBlock& block) {
  static const char* const kTags[] = {"lyc", "lydel", "animedel", "lyrename", "lyprop", "anime"};
  const std::string& name = block.name();
  if (std::find(std::begin(kTags), std::end(kTags), name) == std::end(kTags)) return false;
  // "~name" addresses a message layer, which is changed directly.
  return block.get("id").rfind('~', 0) != 0;
}

bool showsBackPage(const std::string& name) {
  return name == "flip" || name == "trans";
}

bool waitsForClick(const CScriptBlock& block) {
  // "wait" waits for a click only when its input parameter is exactly "1".
  return block.name() == "@" || block.name() == "stop" ||
         (block.name() == "wait" && block.get("input") == "1");
}

// Tags after which the lint cannot follow where the script goes.
bool leavesStraightLine(const CScriptBlock& block) {
  static const char* const kTags[] = {"jump",   "call", "return", "exit", "if",
                                      "elseif", "loop", "tag",    "reset"};
  const std::string& name = block.name();
  // Internal blocks, flow tags, and any name without a schema except text, which covers macros and
  // unknown tags, all end the straight run.
  return isInternal(name) || std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags) ||
         (findTagSchema(name) == nullptr && name != "print" && name != "@");
}

}  // namespace

CGameLint::CGameLint(int charset) : m_charset(charset) {}

std::string CGameLint::utf8(const std::string& text) const {
  return convertCharset(text, m_charset, CharsetUtf8);
}

void CGameLint::addFinding(const std::string& file, int line, Severity severity, const std::string& message) {
  m_findings.push_back({file, line, severity, message});
}

void CGameLint::error(const TScript& script, int line, const std::string& message) {
  addFinding(script.shownName, line, Severity::ERROR, message);
}

void CGameLint::warning(const TScript& script, int line, const std::string& message) {
  addFinding(script.shownName, line, Severity::WARNING, message);
}

// Blocks, labels and errors are moved out of the parser into a TScript that m_scripts owns.
// m_byName holds raw pointers, which stay valid because the unique_ptr targets do not move when
// the vector grows.
void CGameLint::addScript(const std::string& shownName, const std::string& engineName,
                          const std::string& text) {
  CLintParser parser;
  parser.setCharset(m_charset);
  parser.setText(text);
  parser.parse();
  auto script = std::make_unique<TScript>();
  script->shownName = shownName;
  script->engineName = engineName;
  script->blocks = parser.takeBlocks();
  script->labels = parser.labels();
  script->labelDefinitions = parser.labelDefinitions();
  script->unclosedTags = parser.unclosedTags();
  script->parserErrors = parser.errors();
  std::string key = engineName;
  // The key is normalised to backslashes and upper case, so "sub/a.iet" and "SUB\A.IET" land on
  // the same entry. A later script with the same key replaces the map entry, but both scripts are
  // still checked.
  std::replace(key.begin(), key.end(), '/', '\\');
  m_byName[toUpperAscii(m_charset, key)] = script.get();
  m_scripts.push_back(std::move(script));
}

std::vector<CGameLint::TFinding> CGameLint::check() {
  // Macros must be known before any block is checked, because checkBlock accepts a tag without a
  // schema only when it is a macro.
  collectMacros();
  for (const auto& script : m_scripts) checkScript(*script);
  // The stable sort keeps findings of the same file and line in the order the checks produced
  // them.
  std::stable_sort(m_findings.begin(), m_findings.end(), [](const TFinding& a, const TFinding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return m_findings;
}

// Macros are the labels of "macro.iet" and of every file a literal "macroadd" names.
void CGameLint::collectMacros() {
  // findScript below needs a current script, so with no scripts there is nothing to collect.
  if (m_scripts.empty()) return;
  std::vector<std::string> files = {"macro.iet"};
  for (const auto& script : m_scripts)
    for (const CScriptBlock& block : script->blocks)
      if (block.name() == "macroadd" && isLiteral(block.get("file"))) files.push_back(block.get("file"));
  for (const std::string& file : files) {
    // findScript returns the current script for an empty name, which would wrongly make the first
    // script's labels into macros.
    if (file.empty()) continue;
    const TScript* macros = findScript(file, *m_scripts.front());
    if (!macros) continue;
    for (const auto& label : macros->labels) m_macros.insert(label.first);
  }
}

void CGameLint::checkScript(const TScript& script) {
  checkParserErrors(script);
  checkLabels(script);
  for (const CScriptBlock& block : script.blocks) checkBlock(script, block);
  checkBackPage(script);
}

void CGameLint::checkParserErrors(const TScript& script) {
  for (const std::string& entry : script.parserErrors) {
    // Entries read "(LINE): message".
    const int line = std::atoi(entry.c_str() + (entry.empty() ? 0 : 1));
    const std::size_t colon = entry.find("): ");
    const std::string message = utf8(colon == std::string::npos ? entry : entry.substr(colon + 3));
    const std::string english = englishForMessage(message);
    // A translation of the message is added in parentheses when englishForMessage has one.
    error(script, line, english.empty() ? message : message + " (" + english + ")");
  }
  for (const CLintParser::TUnclosedTag& tag : script.unclosedTags)
    error(script, tag.line,
          tag.openQuote ? "a quoted value is never closed: the tag opened here reaches the end of the file"
                        : "the tag opened here is never closed with \"]\"");
}

void CGameLint::checkLabels(const TScript& script) {
  std::map<std::string, int> seen;
  for (const CLintParser::TLabel& label : script.labelDefinitions) {
    // The map keeps the first definition of each name, so every later one is reported together
    // with the line of the first.
    const auto [first, inserted] = seen.emplace(label.name, label.line);
    if (!inserted)
      error(script, label.line,
            "label *" + utf8(label.name) + " is defined again (first on line " +
                std::to_string(first->second) + "); jumps reach only the last one");
  }
}

void CGameLint::checkBlock(const TScript& script, const CScriptBlock& block) {
  // Structure is checked for every block, including internal ones and text, before any of them
  // returns early.
  checkStructure(script, block);
  if (isInternal(block.name()) || block.name() == "print" || block.name() == "@") return;
  // An unknown tag returns after one finding, so its parameters are not judged as well.
  if (!findTagSchema(block.name()) && !m_macros.count(block.name())) {
    error(script, block.line(), "unknown tag [" + utf8(block.name()) + "]: neither built in nor a macro");
    return;
  }
  checkParameters(script, block);
  checkPlace(script, block);
  checkFiles(script, block);
}

void CGameLint::checkStructure(const TScript& script, const CScriptBlock& block) {
  const std::string& name = block.name();
  // These blocks are reported as unclosed when they lack the index parameter. An elseif is told to
  // close with [/if].
  if ((name == "if" || name == "elseif" || name == "loop") && !block.has(CScriptBlock::kIndexParam))
    error(script, block.line(),
          "this [" + name + "] is never closed with [/" + (name == "loop" ? "loop" : "if") + "]");
}

void CGameLint::checkParameters(const TScript& script, const CScriptBlock& block) {
  const std::string tagName = utf8(block.name());
  // After a swallowed tag the other parameters are the next tag's: judging them as
  // this tag's would bury the one finding that matters.
  bool swallowed = false;
  for (const auto& [name, value] : block.parameters()) {
    if (isInternal(name) || (block.name() == "lua" && name == "script")) continue;
    // A tag that lost its "]" takes the next tag's name as a word, or, with an open
    // quote, runs into the next lines.
    const bool nameSwallowed = name.rfind('[', 0) == 0;
    const bool wordSwallowed = isPositional(name) && value.rfind('[', 0) == 0;
    // A value spanning lines that contains "[" shows that a quote ran on into later tags.
    const bool quoteSwallowed = value.find('\n') != std::string::npos && value.find('[') != std::string::npos;
    if ((nameSwallowed || wordSwallowed || quoteSwallowed) && !swallowed) {
      swallowed = true;
      const std::string& text = nameSwallowed ? name : value;
      const std::size_t start = text.find('[');
      // Shows the swallowed text from its "[" up to the first space, newline or "]": a name
      // "[flip" shows as "[flip".
      const std::string shown = text.substr(start, text.find_first_of(" \n]", start) - start);
      error(script, block.line(),
            "[" + tagName + "] takes " + quoted(utf8(shown)) +
                " as a parameter: a \"]\" or a closing quote is probably missing");
    }
  }
  const TTagSchema* tag = findTagSchema(block.name());
  if (!tag || swallowed) return;  // a macro takes any parameters
  if (tag->name == "var" && block.has("system") && isLiteral(block.get("system")) &&
      !findVarFunctionSchema(block.get("system")))
    error(script, block.line(), "[var] has no function " + quoted(utf8(block.get("system"))));
  const std::vector<TTagParam> params = allowedParams(*tag, block);
  for (const auto& [name, value] : block.parameters()) {
    // These names are the swallowed shapes of the first pass. With no swallow found they are
    // skipped for safety rather than reported a second time.
    if (isInternal(name) || name.rfind('[', 0) == 0 || (isPositional(name) && value.rfind('[', 0) == 0))
      continue;
    const TTagParam* param = findParam(params, name);
    if (!param) {
      // A tag with open parameters accepts names its schema lacks, but known names still have
      // their values checked.
      if (tag->openParameters) continue;
      if (isPositional(name))
        error(script, block.line(),
              "[" + tagName + "]: " + quoted(utf8(value)) + " has no parameter name (a missing \"=\"?)");
      else
        error(script, block.line(), "[" + tagName + "] has no parameter " + quoted(utf8(name)));
      continue;
    }
    if (!tagParamValueFits(*param, value))
      error(script, block.line(),
            "[" + tagName + "] " + quoted(name) + " needs " + kindText(*param) + ", not " +
                quoted(utf8(value)));
  }
  // Required parameters come from the tag's own schema only, never from the var function's.
  for (const TTagParam& param : tag->parameters)
    if (param.required && !block.has(param.name))
      error(script, block.line(), "[" + tagName + "] needs the parameter " + quoted(param.name));
}

// Jumps, calls and handlers: the literal script and label they name must exist.
void CGameLint::checkPlace(const TScript& script, const CScriptBlock& block) {
  const TTagSchema* tag = findTagSchema(block.name());
  // Only tags whose schema has a "label" parameter are places. An empty file means the current
  // script, because findScript returns current for it.
  if (!tag || !findParam(tag->parameters, "label")) return;
  const std::string& file = block.get("file");
  const std::string& label = block.get("label");
  if (!isLiteral(file) || !isLiteral(label)) return;
  const TScript* target = findScript(file, script);
  // A script that exists in the game but was not added to the lint cannot have its labels checked,
  // so it passes.
  if (!target) {
    if (!gameHasScript(file))
      error(script, block.line(),
            "[" + utf8(block.name()) + "] names the script " + quoted(utf8(file)) +
                ", which the game does not have");
    return;
  }
  // An empty label names no label and is accepted.
  if (!label.empty() && !target->labels.count(label))
    error(script, block.line(),
          "[" + utf8(block.name()) + "] jumps to the label *" + utf8(label) + ", which " + target->shownName +
              " does not define");
}

void CGameLint::checkFiles(const TScript& script, const CScriptBlock& block) {
  const TTagSchema* tag = findTagSchema(block.name());
  if (!tag) return;
  const bool placeTag = findParam(tag->parameters, "label") != nullptr;
  for (const TTagParam& param : allowedParams(*tag, block)) {
    const std::string& value = block.get(param.name);
    // Empty values and expressions are skipped, since only literal names can be looked up.
    if (value.empty() || !isLiteral(value)) continue;
    bool found = true;
    const char* what = "file";
    switch (param.kind) {
      case TagParamKind::IMAGE:
        found = gameHasImage(value);
        what = "image";
        break;
      case TagParamKind::SOUND:
        found = gameHasSound(value);
        what = "sound";
        break;
      case TagParamKind::VIDEO:
        // A video is accepted as given or with the ".mja" or ".ogv" extension added.
        found = gameHasFile(value) || gameHasFile(value + ".mja") || gameHasFile(value + ".ogv");
        what = "video";
        break;
      case TagParamKind::SCRIPT:
        // For place tags checkPlace already reports a missing script, so it is not reported twice.
        if (placeTag) continue;  // checked with its label
        found = findScript(value, script) != nullptr || gameHasScript(value);
        what = "script";
        break;
      case TagParamKind::FONT:
        what = "font";
        found = gameHasFile(value);
        break;
      case TagParamKind::FILE:
        found = gameHasFile(value);
        break;
      default:
        // Parameters of other kinds name no file.
        continue;
    }
    if (!found)
      error(script, block.line(),
            "[" + utf8(block.name()) + "] " + quoted(param.name) + ": the " + what + " " +
                quoted(utf8(value)) + " is in neither the game folder nor its archives");
  }
}

// Layer tags change the back page; without "flip" or "trans" before the next click
// wait the player waits in front of the old picture. Only straight runs of tags are
// judged: after a jump, call, condition or macro the lint cannot tell what runs.
void CGameLint::checkBackPage(const TScript& script) {
  int drawnOn = 0;
  for (const CScriptBlock& block : script.blocks) {
    // Showing the page or leaving the straight run is tested first, so a flip or a jump clears any
    // pending drawing.
    if (showsBackPage(block.name()) || leavesStraightLine(block)) {
      drawnOn = 0;
    } else if (waitsForClick(block)) {
      if (drawnOn > 0)
        warning(
            script, drawnOn,
            "this changes the back page, but no [flip] or [trans] shows it before the click wait on line " +
                std::to_string(block.line()));
      drawnOn = 0;
    } else if (drawsOnBackPage(block) && drawnOn == 0) {
      // Only the first drawing of a run is kept, so a run of layer tags gives a single warning.
      drawnOn = block.line();
    }
  }
}

const CGameLint::TScript* CGameLint::findScript(const std::string& name, const TScript& current) const {
  // An empty name means the script that contains the tag.
  if (name.empty()) return &current;
  std::string key = name;
  std::replace(key.begin(), key.end(), '/', '\\');
  key = toUpperAscii(m_charset, key);
  // Tries the name as given, then with ".IET" added: "start" matches "START" or "START.IET".
  for (const std::string& candidate : {key, key + ".IET"}) {
    const auto found = m_byName.find(candidate);
    if (found != m_byName.end()) return found->second;
  }
  return nullptr;
}

bool CGameLint::gameHasFile(const std::string& name) const {
  CVelmoraPackFile file;
  file.setCharset(m_charset);
  // A file counts as present when CVelmoraPackFile, opened with the game's charset, returns zero
  // from open.
  return !file.open(name.c_str());
}

bool CGameLint::gameHasImage(const std::string& name) const {
  if (gameHasFile(name)) return true;
  std::vector<std::string> extensions;
  // After the exact name, tries each extension the default image loaders report.
  CImageLoaders::createDefault(nullptr)->getExtensions(extensions);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const std::string& extension) { return gameHasFile(name + "." + extension); });
}

bool CGameLint::gameHasSound(const std::string& name) const {
  // A sound is accepted as given or with ".ogg" or ".wav" added.
  return gameHasFile(name) || gameHasFile(name + ".ogg") || gameHasFile(name + ".wav");
}

bool CGameLint::gameHasScript(const std::string& name) const {
  // A script is accepted as given or with ".iet" added.
  return gameHasFile(name) || gameHasFile(name + ".iet");
}

}  // namespace velmora::tool
