// The boot scene: everything that lives for the whole run, then the hand-over to the menu.
#include "ads/ad_ids.h"
#include "ads/ad_manager.h"
#include "ads/check_ads_full.h"
#include "ads/google_ads_manager2.h"
#include "ads/remote_settings_handler.h"
#include "ads/tq_ad_manager2.h"
#include "ads/video_ads_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/game_object.h"
#include "engine/core/load_scene_on_start.h"
#include "engine/core/scene.h"
#include "flow/bootrap.h"
#include "game/control_sound.h"
#include "game/game_layers.h"
#include "game/object_pooler_manager.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "scenes/service_panels.h"
#include "services/more_app_controller.h"
#include "services/show_toast.h"
#include "services/notification_system.h"

namespace brickvolley::scenes {
namespace {

using engine::SynthNote;
using engine::Wave;

// Each source gets a child object of its own under the owner, so the ten cues of one ControlSound
// keep separate clips and volumes. The pointer returned is to the component on that child and is
// good only while the child lives.
engine::AudioSource* Source(engine::GameObject& owner, std::shared_ptr<engine::AudioClip> clip, float volume) {
    engine::GameObject& holder = engine::GameObject::Create("Source", &owner);
    auto& source = holder.AddComponent<engine::AudioSource>();
    source.clip = std::move(clip);
    source.volume = volume;
    return &source;
}

// A cue rendered when it is first played: a start renders no sound.
template <typename Make>
engine::AudioSource* Cue(engine::GameObject& owner, float volume, Make make) {
    return Source(owner, engine::OnFirstPlay(make), volume);
}

// Fills the cue fields of a new ControlSound. BuildPersistentObjects calls it only when
// ControlSound::instance is empty; it makes no such check itself, so a direct call would add a
// second object with ten more sources.
void BuildSound() {
    engine::GameObject& object = engine::GameObject::Create("ControlSound");
    auto& sound = object.AddComponent<ControlSound>();
    // The notes climb for a start and come down again for a lost game, so the two can be told
    // apart by ear.
    sound.soundStart = Cue(object, 0.8f, [] {
        return engine::SynthSequence({{523.25f, 0.09f, 0.4f, Wave::Triangle},
                                      {659.25f, 0.09f, 0.4f, Wave::Triangle},
                                      {783.99f, 0.16f, 0.4f, Wave::Triangle}});
    });
    sound.soundTouchItem =
        Cue(object, 0.6f, [] { return engine::SynthTone(880.0f, 0.05f, 0.25f, Wave::Sine, 0.002f, 0.03f); });
    sound.soundEndGameFail = Cue(object, 0.8f, [] {
        return engine::SynthSequence({{392.0f, 0.18f, 0.4f, Wave::Triangle},
                                      {311.13f, 0.18f, 0.4f, Wave::Triangle},
                                      {261.63f, 0.35f, 0.4f, Wave::Triangle}});
    });
    sound.soundWarning = Cue(object, 0.6f, [] {
        // The middle entry has zero for its first and third values: it is a short gap that parts
        // two equal notes, which would otherwise run together.
        return engine::SynthSequence(
            {{660.0f, 0.1f, 0.3f, Wave::Square}, {0.0f, 0.05f, 0.0f, Wave::Sine}, {660.0f, 0.1f, 0.3f, Wave::Square}});
    });
    sound.soundButton =
        Cue(object, 0.6f, [] { return engine::SynthTone(1200.0f, 0.04f, 0.3f, Wave::Sine, 0.001f, 0.03f); });
    // The same three pitches as the start cue, held longer, then a fourth at 1046.5, twice the
    // first (523.25), so the tune ends an octave above where it began.
    sound.soundWin = Cue(object, 0.8f, [] {
        return engine::SynthSequence({{523.25f, 0.12f, 0.4f, Wave::Triangle},
                                      {659.25f, 0.12f, 0.4f, Wave::Triangle},
                                      {783.99f, 0.12f, 0.4f, Wave::Triangle},
                                      {1046.5f, 0.3f, 0.45f, Wave::Triangle}});
    });
    sound.soundTouchBottom =
        Cue(object, 0.7f, [] { return engine::SynthSweep(220.0f, 90.0f, 0.35f, 0.5f, Wave::Square); });
    sound.soundBoom = Cue(object, 0.8f, [] { return engine::SynthNoiseBurst(0.45f, 0.6f); });
    sound.soundPlusBall =
        Cue(object, 0.7f, [] { return engine::SynthSweep(500.0f, 1400.0f, 0.15f, 0.35f, Wave::Sine); });
    sound.soundLazer = Cue(object, 0.5f, [] { return engine::SynthSweep(1800.0f, 300.0f, 0.2f, 0.3f, Wave::Square); });
}

// Outlives every scene. BuildBootScene reads it when the boot scene is built; until
// SetBootHandOver is called it names the menu.
int handOverScene = kMenu;

}  // namespace

// Call it before the boot scene is built: the index is copied into LoadSceneOnStart there, so a
// later call counts only for the next boot. The index is stored unchecked.
void SetBootHandOver(int sceneIndex) { handOverScene = sceneIndex; }

// May be called again at any time. The collision matrix is set on each call, but an object is
// built only when its static instance is empty, so scenes that skip the boot scene, such as
// BuildLevelPicture, can call it too and share what already stands.
void BuildPersistentObjects() {
    layers::ConfigureCollisionMatrix();
    if (ObjectPoolerManager::Instance() == nullptr) {
        engine::GameObject& registry = engine::GameObject::Create("ObjectPooling");
        // PlaceLevelPicturePieces later asks this registry for the pool of each tile code, so the
        // templates are assigned as soon as it exists.
        templates::AssignTemplates(registry.AddComponent<ObjectPoolerManager>());
    }
    if (!ControlSound::instance) BuildSound();
    if (!AdManager::instance) {
        engine::GameObject& ads = engine::GameObject::Create("AdManager");
        auto& manager = ads.AddComponent<AdManager>();
        manager.bannerAdId = ad_ids::kBannerId;
        manager.interstitialAdId = ad_ids::kInterstitialId;
        manager.rewardedAdId = ad_ids::kRewardedId;
        manager.whichPlatform = 1;
        // Keeps the object through scene loads, so the ids set above need setting only once.
        engine::DontDestroyOnLoad(ads);
    }
    if (!CheckAdsFull::instance) engine::GameObject::Create("CheckAdsFull").AddComponent<CheckAdsFull>();
    if (!TQ_AdManager2::ads) {
        engine::GameObject& facade = engine::GameObject::Create("TQ_AdManager2");
        // The wrapper is added first because TQ_AdManager2 takes a pointer to it. Both sit on one
        // object, so the pointer cannot outlive its target when the object is destroyed.
        auto& wrapper = facade.AddComponent<GoogleAdsManager2>();
        wrapper.BannerPosition = engine::sdk::AdPosition::Bottom;
        facade.AddComponent<TQ_AdManager2>().googleAdsManager2 = &wrapper;
    }
    if (!MoreAppController::instance) BuildMoreAppController();
    if (!ToolsExtend::NotificationSystem::instance) BuildNotificationSystem();
}

// Nothing here looks for an existing instance, unlike BuildPersistentObjects: each call makes
// three new objects, so call it once for a scene.
void BuildSceneAds() {
    engine::GameObject::Create("RemoteSettingsHandler").AddComponent<RemoteSettingsHandler>();
    engine::GameObject::Create("VideoAdsController").AddComponent<VideoAdsController>().ANDROID_GAME_ID =
        ad_ids::kVideoGameId;
    engine::GameObject::Create("ShowToast").AddComponent<ShowToast>();
}

// The persistent objects come first, so that Bootrap and the scene loaded next find them in place.
void BuildBootScene() {
    BuildPersistentObjects();
    engine::GameObject::Create("RemoteSettingsHandler").AddComponent<RemoteSettingsHandler>();
    engine::GameObject::Create("Bootrap").AddComponent<Bootrap>();
    // Once everything that lives for the whole run stands, the menu takes over (or the level asked for).
    engine::GameObject::Create("HandOver").AddComponent<engine::LoadSceneOnStart>().sceneIndex = handOverScene;
}

// Ties each scene index to the function that builds it. Nothing is built here; a builder runs when
// its scene is loaded.
void RegisterScenes() {
    engine::SceneManager::Register(kBoot, BuildBootScene);
    engine::SceneManager::Register(kPlay, BuildPlayScene);
    engine::SceneManager::Register(kMenu, BuildMenuScene);
}

}  // namespace brickvolley::scenes
