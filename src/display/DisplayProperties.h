// The display property parameters of script tags ("left", "top", "alpha", ... "visible")
// applied to any display object. Each parameter is applied only when present.
#pragma once

#include <string>

#include "core/CScriptParameters.h"
#include "display/IDisplayObject.h"

namespace velmora {

// Applies the display properties present in parameters, in their fixed order.
void applyDisplayProperties(IDisplayObject& object, const TagParameters& parameters);

// The number at the start of text (the longest decimal prefix); 0 without one.
float parseLeadingNumber(const std::string& text);

}  // namespace velmora
