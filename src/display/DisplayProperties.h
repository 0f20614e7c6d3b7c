// The display property parameters of script tags ("left", "top", "alpha", ... "visible")
// applied to any display object. Each parameter is applied only when present.
#pragma once

#include <string>

#include "display/IDisplayObject.h"
#include "script/CScriptParameters.h"

namespace velmora {

// A tag's parameters as the script block holds them, so tags pass them on uncopied.
using TagParameters = CScriptParameters;

// Applies the display properties present in parameters, in their fixed order.
void applyDisplayProperties(IDisplayObject& object, const TagParameters& parameters);

// The number at the start of text (the longest decimal prefix); 0 without one.
float parseLeadingNumber(const std::string& text);

}  // namespace velmora
