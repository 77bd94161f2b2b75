// Opens a store page or another web address with the system's address handler.
#pragma once

#include <string>
#include <vector>

namespace brickvolley {

void OpenStoreLink(const std::string& address);
/// Every address asked for, oldest first.
const std::vector<std::string>& RequestedLinks();
void ClearRequestedLinks();

}  // namespace brickvolley
