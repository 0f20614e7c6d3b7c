// Conversion of the text tags' parameters into text state: the font parameters of
// "font" and "fontdefault", the tween description of "scetween", and the character sets
// and pairs of "prohibit", "indent" and "wordparts". Parameter texts are in the engine
// charset; absent parameters leave their field as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/CScriptParameters.h"
#include "text/CFontProperty.h"
#include "text/CTextLayer.h"

namespace velmora {

// Applies each present font parameter to its field.
void applyFontParameters(CFontProperty& property, const CScriptParameters& parameters);

// The tween described by a "scetween" tag with "mode" "add"; the list it goes to is the
// "type" parameter.
CTextLayer::CTweenInfo readTextTween(const CScriptParameters& parameters);

// The text tween easing number of an "ease" value: "none" 0, the named curves 1-30,
// 31 (eased linearly) when absent or unknown.
int textTweenEasing(const std::string& name);

// The characters of text two at a time as opener and closer; a last unpaired character
// is ignored.
std::vector<std::pair<std::string, std::string>> indentPairs(int charsetMode, const std::string& text);

}  // namespace velmora
