// A placeholder the scenes carry for a social sign-in that was never built: no fields, no behaviour.
#pragma once

#include "engine/core/component.h"

namespace brickvolley {

class FacebookControl : public engine::Component {};

}  // namespace brickvolley
