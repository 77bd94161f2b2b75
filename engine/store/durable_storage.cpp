#include "engine/store/durable_storage.h"

namespace engine {

// synchronous=FULL: the commit is on the disk already.
void DurableStorage::Committed() {}

}  // namespace engine
