#include "services/redirect.h"

#include "engine/core/game_object.h"
#include "services/store_link.h"

namespace brickvolley {

void Redirect::Start() {
    if (!show || redirectPopUp == nullptr) return;
    redirectPopUp->SetAsLastSibling();
    redirectPopUp->SetActive(true);
}

void Redirect::Click() { OpenStoreLink(gameURL); }

}  // namespace brickvolley
