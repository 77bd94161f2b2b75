/*
 * Cycles the game's language through the message catalogue's list and writes the current one's
 * name to a label. A tap selects the next code, stores it and redraws the label; StartLanguage
 * later reads that stored code back.
 */
#include "flow/setting_language.h"

#include "engine/core/message_catalogue.h"
#include "engine/store/preferences.h"
#include "engine/ui/text.h"
#include "game/control_sound.h"

namespace brickvolley {

void SettingLanguage::OnEnable() { ShowName(); }

void SettingLanguage::ButtonLanguage() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    const auto languages = engine::MessageCatalogue::languages();
    std::size_t current = 0;
    while (current < languages.size() && languages[current].code != engine::MessageCatalogue::language()) ++current;
    // The list must not be empty, as its size is the divisor. With three languages and the last
    // one current, (2 + 1) % 3 = 0 wraps to the first.
    const auto& next = languages[(current + 1) % languages.size()];
    engine::MessageCatalogue::Select(next.code);
    engine::Preferences::SetString(kPreference, next.code);
    ShowName();
}

std::string SettingLanguage::StartLanguage(const std::string& commandLine) {
    if (!commandLine.empty()) return commandLine;
    const std::string chosen = engine::Preferences::GetString(kPreference);
    // A stored code that the catalogue cannot match is passed over, while the command line's is
    // returned unchecked.
    if (!chosen.empty() && !engine::MessageCatalogue::Match(chosen).empty()) return chosen;
    return engine::MessageCatalogue::FromEnvironment();
}

void SettingLanguage::ShowName() {
    if (textLanguage == nullptr) return;
    for (const auto& language : engine::MessageCatalogue::languages()) {
        if (language.code == engine::MessageCatalogue::language()) textLanguage->text = language.name;
    }
}

}  // namespace brickvolley
