// An engine header including core, which is below it: allowed.
#pragma once
#include "core/Point.h"
