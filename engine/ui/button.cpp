#include "engine/ui/button.h"

namespace engine {

bool Button::Click() {
    // Scripts press buttons by name too, so a hidden or greyed-out one must refuse here, not only in the event system.
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Raise();
    return true;
}

}  // namespace engine
