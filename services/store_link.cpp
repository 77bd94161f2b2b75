#include "services/store_link.h"

#include "engine/core/log.h"

namespace brickvolley {
namespace {

std::vector<std::string>& Requested() {
    static std::vector<std::string> links;
    return links;
}

}  // namespace

// Until the engine's link opener is in, the address is only recorded and logged.
void OpenStoreLink(const std::string& address) {
    Requested().push_back(address);
    engine::log::Info("open link " + address);
}

const std::vector<std::string>& RequestedLinks() { return Requested(); }
void ClearRequestedLinks() { Requested().clear(); }

}  // namespace brickvolley
