// The feed parser: one table of feeds and what each gives, the whole-feed
// rejections, and a short fuzz run of random and mutated documents.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "services/parse.h"

namespace brickvolley::MoreApp {
namespace {

// Feeds texts to the parser and compares a short rendering of the whole record, so a table row
// checks what is absent as well as what is present. A row with an empty expectation must make
// GetAdsInfo throw FeedRejected, after the Parse itself was built without trouble. Further tests
// call the static readers with no object at all and try a document nested extremely deep. The fuzz
// run takes its starting documents from the same table by position and accepts two outcomes, a
// record or FeedRejected.
struct FeedCase {
    const char* why;
    const char* feed;
    // What the record holds, as a short text (see Describe); empty means the feed is rejected.
    const char* record;
};

// An absent entry gives "-", while one that is present with nothing in it gives "[||||0]"; several
// rows rest on that difference. Texts are not escaped, so test values should stay free of the bars
// and brackets used here.
std::string Item(const std::optional<AdsItemType2>& item) {
    if (!item) return "-";
    return "[" + item->storeUrl + "|" + item->imageUrl + "|" + item->title + "|" + item->description + "|" +
           std::to_string(item->stars) + "]";
}

// rate=<condition or -> big=<item> small=<count>:<items> more=<item>
std::string Describe(const AdsInfo& info) {
    std::string text = "rate=";
    // A record that is present but has no condition prints its default, 10; "-" means that there
    // is no record.
    text += info.number_level_passed_to_rate ? std::to_string(info.number_level_passed_to_rate->rate_condition) : "-";
    text += " big=" + Item(info.smart_more_app.big_ad);
    // The count goes before the entries, so a lost or extra small ad shows even when its fields
    // are empty.
    text += " small=" + std::to_string(info.smart_more_app.small_ad.size()) + ":";
    for (const auto& entry : info.smart_more_app.small_ad) text += Item(entry);
    text += " more=" + Item(info.more_app);
    return text;
}

// A wrong type does not have one outcome: a big_ad or first more_app entry that is no object
// becomes an empty entry, but a small_ad entry that is no object rejects the whole feed, as does a
// wrong container. Rows 1, 11 and 17, counted from 0, are also the fuzz seeds, so a row inserted
// before them changes what the fuzz run starts from.
const FeedCase kCases[] = {
    {"an empty object is a feed with nothing in it", "{}", "rate=- big=- small=0: more=-"},
    {"a full feed: big ad, two small ones, one more_app entry",
     R"({"number_level_passed_to_rate":{"rate_condition":"12"},
        "smart_more_app":{"big_ad":{"url":"https://s/b","image":"https://i/b.png"},
                          "small_ad":[{"url":"https://s/1","image":"https://i/1.png"},{"url":"https://s/2","image":"https://i/2.png"}]},
        "more_app":[{"appUrl":"https://s/m","title":"Tiles","description":"Match","thumbnailUrl":"https://i/m.png","star":"4"}]})",
     "rate=12 big=[https://s/b|https://i/b.png|||0] small=2:[https://s/1|https://i/1.png|||0][https://s/2|https://i/2.png|||0] "
     "more=[https://s/m|https://i/m.png|Tiles|Match|4]"},
    {"rate_condition absent gives 10", R"({"number_level_passed_to_rate":{}})", "rate=10 big=- small=0: more=-"},
    {"rate_condition as a number", R"({"number_level_passed_to_rate":{"rate_condition":7}})", "rate=7 big=- small=0: more=-"},
    {"rate_condition that is not an integer gives 0", R"({"number_level_passed_to_rate":{"rate_condition":"ten"}})",
     "rate=0 big=- small=0: more=-"},
    {"a rate record that is not an object still makes the record", R"({"number_level_passed_to_rate":5})",
     "rate=10 big=- small=0: more=-"},
    {"star as the integer 4", R"({"more_app":[{"star":4}]})", "rate=- big=- small=0: more=[||||4]"},
    {"star whose text is not an integer gives 0", R"({"more_app":[{"star":"four"}]})", "rate=- big=- small=0: more=[||||0]"},
    {"star 4.5 is not an integer", R"({"more_app":[{"star":4.5}]})", "rate=- big=- small=0: more=[||||0]"},
    {"star beyond 32 bits gives 0", R"({"more_app":[{"star":"99999999999"}]})", "rate=- big=- small=0: more=[||||0]"},
    {"star with a sign", R"({"more_app":[{"star":"-3"}]})", "rate=- big=- small=0: more=[||||-3]"},
    {"only the first of three more_app entries is read",
     R"({"more_app":[{"appUrl":"a"},{"appUrl":"b"},{"appUrl":"c"}]})", "rate=- big=- small=0: more=[a||||0]"},
    {"an empty more_app list leaves it absent", R"({"more_app":[]})", "rate=- big=- small=0: more=-"},
    {"a first more_app entry that is not an object gives an empty entry", R"({"more_app":["x"]})",
     "rate=- big=- small=0: more=[||||0]"},
    {"a big_ad that is not an object gives an empty entry", R"({"smart_more_app":{"big_ad":"x"}})",
     "rate=- big=[||||0] small=0: more=-"},
    {"one small ad", R"({"smart_more_app":{"small_ad":[{"url":"u","image":"i"}]}})", "rate=- big=- small=1:[u|i|||0] more=-"},
    {"an entry with an empty image keeps no picture address", R"({"smart_more_app":{"big_ad":{"url":"u","image":""}}})",
     "rate=- big=[u||||0] small=0: more=-"},
    {"values are taken as their text: a number, true, null",
     R"({"smart_more_app":{"big_ad":{"url":12,"image":true}},"more_app":[{"appUrl":null,"title":1.5}]})",
     "rate=- big=[12|true|||0] small=0: more=[||1.5||0]"},
    {"unknown keys are ignored", R"({"extra":[1,2],"smart_more_app":{"other":{}}})", "rate=- big=- small=0: more=-"},
    // Rejected as a whole.
    {"a root that is an array", R"([{"more_app":[]}])", ""},
    {"a root that is a string", R"("feed")", ""},
    {"smart_more_app that is not an object", R"({"smart_more_app":[]})", ""},
    {"smart_more_app that is null", R"({"smart_more_app":null})", ""},
    {"small_ad that is not a list", R"({"smart_more_app":{"small_ad":{"url":"u"}}})", ""},
    {"a small_ad entry that is not an object", R"({"smart_more_app":{"small_ad":[{"url":"u"},3]}})", ""},
    {"more_app that is not a list", R"({"more_app":{"appUrl":"a"}})", ""},
    {"a truncated document", R"({"smart_more_app":{"big_ad":{"url":"u")", ""},
    {"not JSON at all", "<html>Not found</html>", ""},
    {"an empty answer", "", ""},
};

TEST(ParseTest, FeedsAndWhatTheyGive) {
    for (const FeedCase& feed : kCases) {
        // Adds the row's reason to a failure inside this round; otherwise the message would not
        // tell which feed was at fault.
        SCOPED_TRACE(feed.why);
        // Built outside the expectations, so even a broken document must get through the
        // constructor and be refused by GetAdsInfo.
        const Parse parse(feed.feed);
        // An accepted feed never has an empty text, since even "{}" prints its four labels; the
        // empty string is therefore free to mean rejection.
        if (*feed.record == '\0') {
            EXPECT_THROW(parse.GetAdsInfo(), FeedRejected);
            continue;
        }
        // Declared before the macro, which runs its statement in a block of its own. If that
        // statement throws, the ASSERT leaves the test and later rows are not tried.
        AdsInfo info;
        ASSERT_NO_THROW(info = parse.GetAdsInfo());
        EXPECT_EQ(Describe(info), feed.record);
    }
}

TEST(ParseTest, ReadersGiveDefaultsForAnAbsentObject) {
    // Null is a valid argument for the readers and gives the same defaults as an object without
    // the keys.
    EXPECT_EQ(Parse::getNumber_level_passed_to_rate(nullptr).rate_condition, 10);
    EXPECT_EQ(Item(Parse::getSmartMoreAppItem(nullptr)), "[||||0]");
    EXPECT_EQ(Item(Parse::GetMoreApp(nullptr)), "[||||0]");
    Number_level_passed_to_rate rate;
    rate.SetRateCondition("+15");
    EXPECT_EQ(rate.rate_condition, 15);
    // One sign is allowed, two are not. A refused text stores 0 and does not leave the 15 from
    // before.
    rate.SetRateCondition("+-15");
    EXPECT_EQ(rate.rate_condition, 0);
    // The whole text has to be the number; a leading space is not skipped.
    rate.SetRateCondition(" 15");
    EXPECT_EQ(rate.rate_condition, 0);
}

TEST(ParseTest, ADocumentNestedFarTooDeepIsRejectedWithoutRecursing) {
    // Writing out a value's text recurses once a level; a hostile feed must not get that far.
    const std::string deep = R"({"smart_more_app":{"big_ad":{"url":)" + std::string(200000, '[') +
                             std::string(200000, ']') + "}}}";
    EXPECT_THROW(Parse(deep).GetAdsInfo(), FeedRejected);
}

// Random documents and mutations of real feeds: every one parses or is rejected, nothing else.
TEST(ParseTest, FuzzedFeedsParseOrAreRejected) {
    // A fixed seed, and plain remainders where a standard distribution could differ between
    // libraries, give the same documents on each run, so a failure can be repeated.
    std::mt19937 random(20260105);
    // A full feed, one with values of mixed types, one with three more_app entries, and the
    // smallest valid document.
    const std::vector<std::string> seeds = {kCases[1].feed, kCases[17].feed, kCases[11].feed, "{}"};
    // JSON punctuation, digits, the letters of true, false and null, a backslash with the parts of
    // an escape, and one control byte. The literal is split because "abc" would otherwise be read
    // as more digits of \x01.
    const std::string alphabet = "{}[]\":,0123456789.-+eE truefalsnl\\u00ff\x01" "abc";
    const auto started = std::chrono::steady_clock::now();
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string document;
        // Even rounds damage a real feed and so reach deep into the parser; odd rounds build up to
        // 63 random characters, which mostly fail early.
        if (round % 2 == 0) {
            document = seeds[random() % seeds.size()];
            const int edits = 1 + static_cast<int>(random() % 8);
            // Erasing can empty a short document such as "{}", and the remainder by its size would
            // then divide by zero.
            for (int edit = 0; edit < edits && !document.empty(); ++edit) {
                const std::size_t at = random() % document.size();
                switch (random() % 4) {
                    // Takes out one to four characters; near the end, erase stops at the end of
                    // the string.
                    case 0: document.erase(at, 1 + random() % 4); break;
                    case 1: document.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                    case 2: document[at] = alphabet[random() % alphabet.size()]; break;
                    // Copies up to 15 characters from elsewhere in the document, which can give
                    // repeated keys and unbalanced nesting.
                    default: document.insert(at, document.substr(random() % document.size(), random() % 16)); break;
                }
            }
        } else {
            const std::size_t length = random() % 64;
            for (std::size_t index = 0; index < length; ++index) document += alphabet[random() % alphabet.size()];
        }
        // Catches FeedRejected alone: an exception of another type leaves the loop and fails the
        // test.
        try {
            Parse(document).GetAdsInfo();
            ++parsed;
        } catch (const FeedRejected&) {
        }
    }
    EXPECT_GT(parsed, 0);  // the mutations keep some feeds whole
    // A guard against a hang, not a timing test: 20,000 small documents take well under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
}  // namespace brickvolley::MoreApp
