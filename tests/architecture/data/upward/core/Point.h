// A core header that reaches up into the engine: the check must reject it.
#pragma once
#include "engine/Engine.h"
