// The settings card's language switch: each tap shows the next language the game speaks, at once,
// and keeps the choice in the profile ("" there follows the system's language).
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class Text;
}  // namespace engine

namespace brickvolley {

class SettingLanguage : public engine::Component {
public:
    /// The preference that keeps the player's choice.
    static constexpr const char* kPreference = "language";

    engine::Text* textLanguage = nullptr;

    void OnEnable() override;
    /// The next language, in the order of MessageCatalogue::languages().
    void ButtonLanguage();

    /// The language a run starts in: `commandLine` when given, else the player's choice, else the system's.
    static std::string StartLanguage(const std::string& commandLine);

private:
    void ShowName();
};

}  // namespace brickvolley
