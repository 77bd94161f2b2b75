// The observable state of a run as one JSON object: what `dump` prints.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

nlohmann::json DumpState();

}  // namespace app
