// The small behaviours placed on scene objects: pulse, spin, camera fit,
// self-hiding, scene-surviving, sorting, the store wiper and the orbit camera.
#include "tests/flow/flow_fixture.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/screen.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/event_system.h"
#include "flow/ad_camera.h"
#include "flow/auto_resize.h"
#include "flow/delete_prefs.h"
#include "flow/keep_camvas.h"
#include "flow/pulsate.h"
#include "flow/rotate.h"
#include "flow/self_hider.h"
#include "flow/setting_pause.h"
#include "flow/simple_touch_pad.h"
#include "flow/sort_layer.h"

namespace {

using testing_support::FlowTest;
using SmallBehaviourTest = FlowTest;


TEST_F(SmallBehaviourTest, PulsateSwellsAndShrinksEverySecondAndPulsesAgainAfterBeingHidden) {
    engine::GameObject& object = engine::GameObject::Create("Highlight");
    object.AddComponent<brickvolley::Pulsate>();
    // The scale is read afresh at each call; x alone is enough to follow the pulse.
    const auto scale = [&object] { return object.transform().localScale().x; };
    // Half a second up and half a second down make one pulse of 60 frames, so the checks at 30, 60
    // and 90 frames fall on its turning points.
    Frames(30);
    EXPECT_NEAR(scale(), brickvolley::Pulsate::kLarge, 1e-4f);
    Frames(30);
    EXPECT_NEAR(scale(), brickvolley::Pulsate::kSmall, 1e-4f);
    Frames(30);
    EXPECT_NEAR(scale(), brickvolley::Pulsate::kLarge, 1e-4f);

    // A row of the level list hides its highlight and shows it again as it wraps.
    object.SetActive(false);
    // Forty-five frames are no whole number of half pulses, so the object comes back at an odd
    // moment of the beat.
    Frames(45);
    object.SetActive(true);
    float smallest = 1.0f;
    float largest = 0.0f;
    // Where the pulse resumes is left open. Ninety frames hold one and a half pulses, so both
    // extremes must turn up in them whatever the phase, and only these are compared.
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        smallest = std::min(smallest, scale());
        largest = std::max(largest, scale());
    }
    EXPECT_NEAR(largest, brickvolley::Pulsate::kLarge, 1e-3f);
    EXPECT_NEAR(smallest, brickvolley::Pulsate::kSmall, 1e-3f);
}

TEST_F(SmallBehaviourTest, RotateTurnsAHundredDegreesASecondAboutTheVerticalAxis) {
    engine::GameObject& gem = engine::GameObject::Create("Gem");
    gem.transform().SetLocalEulerAngles({0.0f, 10.0f, 30.0f});
    gem.AddComponent<brickvolley::Rotate>();
    Frames(60);  // the first frame starts it and turns it too
    // 60 frames are one second, or 100 degrees, on top of the 10 the gem started with. The 30
    // degrees about z must stay, which shows that only y is turned.
    EXPECT_NEAR(gem.transform().localEulerAngles().y, 110.0f, 0.01f);
    EXPECT_FLOAT_EQ(gem.transform().localEulerAngles().z, 30.0f);
}

TEST_F(SmallBehaviourTest, AutoResizeFitsTheWidthOfScreensOfNineBySixteenOrTaller) {
    // The fitted size is the field width times height / width: 4.8 * 1920 / 1080 is about 8.53,
    // and 4.8 * 2340 / 1080 is 10.4. At 1080 x 1800 the ratio 0.6 is above 9 / 16, so the 7 set
    // below stays.
    const struct {
        int width, height;
        float size;  // expected orthographic size
        bool adjusted;
    } cases[] = {
        {1080, 1920, 4.8f * 1920.0f / 1080.0f, true},  // 0.5625
        {1080, 2340, 4.8f * 2340.0f / 1080.0f, true},
        {1080, 1800, 7.0f, false},                      // 0.6: left alone
    };
    for (const auto& c : cases) {
        engine::log::Clear();
        engine::Screen::SetSize(c.width, c.height);
        engine::GameObject& object = engine::GameObject::Create("Camera");
        // The object stays inactive until its camera and width are set, because the first fit
        // happens on activation and needs both.
        object.SetActive(false);
        auto& camera = object.AddComponent<engine::Camera>();
        camera.orthographicSize = 7.0f;
        auto& fit = object.AddComponent<brickvolley::AutoResize>();
        fit.camera = &camera;
        fit.expectedFieldWidth = 4.8f;
        object.SetActive(true);
        EXPECT_NEAR(camera.orthographicSize, c.size, 1e-4f) << c.width << "x" << c.height;
        const auto& lines = engine::log::Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Adjusted") > 0, c.adjusted) << c.width << "x" << c.height;
        // The old camera is destroyed and a frame run, so the next case starts without it.
        engine::Destroy(object);
        Frames(1);
    }

    // The repeated fits stop after 0.3 s; a desktop window made taller later is fitted again, made wider put back.
    engine::Screen::SetSize(1080, 1920);
    engine::GameObject& object = engine::GameObject::Create("Camera");
    object.SetActive(false);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.orthographicSize = 8.5333f;
    auto& fit = object.AddComponent<brickvolley::AutoResize>();
    fit.camera = &camera;
    fit.expectedFieldWidth = 4.8f;
    object.SetActive(true);
    // The log is cleared after activation, so the fit made at that moment is not among the five
    // counted below. Thirty frames last half a second, past the 0.3 s in which the fits repeat.
    engine::log::Clear();
    Frames(30);
    EXPECT_EQ(std::count(engine::log::Lines().begin(), engine::log::Lines().end(), "Adjusted"), 5);
    engine::Screen::SetSize(1080, 2340);
    Frames(1);
    EXPECT_NEAR(camera.orthographicSize, 4.8f * 2340.0f / 1080.0f, 1e-4f);
    engine::Screen::SetSize(1280, 800);
    Frames(1);
    // The strict comparison matters: the starting 8.5333 differs slightly from the fitted 4.8 *
    // 1920 / 1080 = 8.53333..., so this shows that the original size was put back and not a fitted
    // one.
    EXPECT_FLOAT_EQ(camera.orthographicSize, 8.5333f);
}

TEST_F(SmallBehaviourTest, SelfHiderHidesOnItsOwnAndALaserBeamSoundsOnlyWithSoundOn) {
    engine::GameObject& beam = engine::GameObject::Create("Beam");
    // Inactive while it is set up, since both the timer and the sound start when the beam is
    // shown.
    beam.SetActive(false);
    auto& hider = beam.AddComponent<brickvolley::SelfHider>();
    auto& sound = engine::GameObject::Create("Sound").AddComponent<engine::AudioSource>();
    sound.clip = engine::SynthTone(440.0f, 1.0f, 0.3f, engine::Wave::Sine);
    hider.lazer = true;
    hider.audioLazer = &sound;
    hider.offTime = true;
    hider.timeOff = 0.5f;

    beam.SetActive(true);
    EXPECT_TRUE(sound.isPlaying());
    // 25 frames are about 0.42 s, before the half second is up; ten more make about 0.58 s, after
    // it.
    Frames(25);
    EXPECT_TRUE(beam.activeSelf());
    Frames(10);
    EXPECT_FALSE(beam.activeSelf()) << "hidden half a second after it showed";

    // The tone lasts a second and could still be playing after 35 frames, so it is stopped before
    // the check that a muted beam stays silent.
    sound.Stop();
    brickvolley::SettingPause::sound = false;
    beam.SetActive(true);
    EXPECT_FALSE(sound.isPlaying());
    // Off hides the beam at once, without waiting for timeOff.
    hider.Off();
    EXPECT_FALSE(beam.activeSelf());
}

TEST_F(SmallBehaviourTest, KeepCamvasSurvivesSceneChangesAndSortLayerSortsTheRenderer) {
    Run("start 2\n");
    engine::GameObject& canvas = engine::GameObject::Create("Overlay");
    canvas.AddComponent<brickvolley::KeepCamvas>();
    engine::GameObject& label = engine::GameObject::Create("Label");
    auto& text = label.AddComponent<engine::TextMesh>();
    // The label is active, so SortLayer does its work as soon as it is added, with the values it
    // has by default.
    auto& sort = label.AddComponent<brickvolley::SortLayer>();
    EXPECT_EQ(text.sortingLayerName, "Default") << "the defaults: Default, order 0";
    EXPECT_EQ(text.sortingOrder, 0);

    engine::GameObject& other = engine::GameObject::Create("Other");
    // Here the object is inactive while the layer and order are filled in, and they reach the
    // renderer on activation.
    other.SetActive(false);
    auto& renderer = other.AddComponent<engine::SpriteRenderer>();
    auto& named = other.AddComponent<brickvolley::SortLayer>();
    named.nameSortLayer = "Front";
    named.orderInLayer = 7;
    other.SetActive(true);
    EXPECT_EQ(renderer.sortingLayerName, "Front");
    EXPECT_EQ(renderer.sortingOrder, 7);
    (void)sort;

    Run("start 1\n");
    // The canvas was made in scene 2 and must still be found after scene 1 has replaced it.
    EXPECT_NE(engine::SceneManager::FindObjectOfType<brickvolley::KeepCamvas>(), nullptr);
}

TEST_F(SmallBehaviourTest, DeletePrefsWipesTheStoreAndNoSceneOfTheGameHoldsOne) {
    // The wiper would erase a player's progress on its first frame, so each of the three scenes is
    // loaded and searched for one.
    for (int scene : {0, 2, 1}) {
        engine::SceneManager::LoadSceneNow(scene);
        EXPECT_EQ(engine::SceneManager::FindObjectOfType<brickvolley::DeletePrefs>(), nullptr) << "scene " << scene;
    }
    // One value goes into the plain preferences and one into the obscured ones, as the wipe has to
    // clear both.
    engine::Preferences::SetInt("b", 9);
    SetDiamonds(40);
    engine::GameObject::Create("Wiper").AddComponent<brickvolley::DeletePrefs>();
    Frames(1);
    EXPECT_FALSE(engine::Preferences::HasKey("b"));
    EXPECT_EQ(engine::Preferences::Obscured().GetInt("diamonds"), 0);
}

TEST_F(SmallBehaviourTest, AdCameraTurnsFiveDegreesAStepAsTheTouchPadsDirectionChanges) {
    engine::GameObject& target = engine::GameObject::Create("Target");
    target.transform().SetPosition({0.0f, 0.0f, 0.0f});
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // Canvas and pad are stretched over the whole screen, so the pointer positions used below all
    // fall on the pad.
    canvas.AddComponent<engine::RectTransform>().Stretch();
    engine::GameObject& pad = engine::GameObject::Create("Pad", &canvas);
    pad.AddComponent<engine::RectTransform>().Stretch();
    pad.AddComponent<engine::Image>();
    auto& touchPad = pad.AddComponent<brickvolley::SimpleTouchPad>();
    engine::GameObject& cameraObject = engine::GameObject::Create("AdCamera");
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& orbit = cameraObject.AddComponent<brickvolley::AdCamera>();
    orbit.touchPad = &touchPad;
    orbit.target = &target;
    // The camera stands 10 units from the target on the negative z side, so facing it means a yaw
    // of 0, the base for the steps below.
    Frames(1);
    const auto yaw = [&cameraObject] { return cameraObject.transform().localEulerAngles().y; };
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f) << "it looks at the target";

    // A drag up: +5 degrees once (the direction then stays the same); a drag down: -5.
    engine::EventSystem::QueuePointerDown({360.0f, 600.0f});
    engine::EventSystem::QueuePointerMove({360.0f, 700.0f});
    // The drag is held for four frames but turns the camera once: a step is made when the
    // direction changes, not on each frame it is held.
    Frames(4);
    EXPECT_NEAR(yaw(), 5.0f, 1e-3f);
    // The direction is taken from the point of the press at y 600, not from the last position, so
    // 400 counts as down and undoes the 5 degrees.
    engine::EventSystem::QueuePointerMove({360.0f, 400.0f});
    Frames(4);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
    // Straight sideways after that: y is exactly 0, a change, and 0 counts as up.
    engine::EventSystem::QueuePointerMove({500.0f, 600.0f});
    // y is back at the 600 of the press, so only x differs and the vertical part is exactly 0.
    Frames(4);
    EXPECT_NEAR(yaw(), 5.0f, 1e-3f);
    const engine::Vec3 at = cameraObject.transform().position();
    // The radius is measured in the x-z plane and must still be the 10 units the camera began
    // with.
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.z * at.z), 10.0f, 1e-3f) << "it orbits at the same distance";
    // With a yaw of 5 degrees, facing the target from 10 units away puts the camera at x = -10 *
    // sin(5°), about -0.87, so it has moved round the target and not just turned in place.
    EXPECT_NEAR(at.x, -10.0f * std::sin(5.0f * 3.14159265f / 180.0f), 1e-3f);
}

}  // namespace
