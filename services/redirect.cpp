/*
 * Puts the pop-up last among its siblings before activating it, and opens the stored link on a
 * click.
 */
#include "services/redirect.h"

#include "engine/core/game_object.h"
#include "engine/os/link_opener.h"

namespace brickvolley {

void Redirect::Start() {
    if (!show || redirectPopUp == nullptr) return;
    redirectPopUp->SetAsLastSibling();
    redirectPopUp->SetActive(true);
}

void Redirect::Click() { engine::LinkOpener::Open(gameURL); }

}  // namespace brickvolley
