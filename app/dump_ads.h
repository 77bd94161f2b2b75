// The advertising part of a dump: both ad SDKs, the managers and the remote settings.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

/// "ads": the SDKs' handles and states, the wrapper's flags, both managers, the unit pair, the calls so far.
nlohmann::json AdsDump();
/// "remote": every field of the remote settings holder (null without one).
nlohmann::json RemoteDump();

}  // namespace app
