// The game's identifiers at the two ad networks and at the app store. Ad
// units have the networks' unit-identifier form: the publisher identifier, a
// slash and a ten-digit unit number (the application identifier takes a tilde
// in place of the slash).
#pragma once

namespace brickvolley::ad_ids {

inline constexpr const char* kPublisher = "pub-6194003271358842";
inline constexpr const char* kApplicationId = "pub-6194003271358842~4418826537";
inline constexpr const char* kBannerId = "pub-6194003271358842/5372019846";
inline constexpr const char* kInterstitialId = "pub-6194003271358842/8104736259";
inline constexpr const char* kRewardedId = "pub-6194003271358842/2916350478";

/// The game's identifier at the second video-ad network.
inline constexpr const char* kVideoGameId = "3958217";

/// The package identifier the store knows the game by, and the store's page for an app's details.
inline constexpr const char* kPackageId = "io.github.brickvolley";
inline constexpr const char* kStoreDetailsAddress = "https://play.google.com/store/apps/details";

}  // namespace brickvolley::ad_ids
