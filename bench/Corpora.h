/*
 * Builds JSON strings by plain concatenation, with no JSON library, so the quotes, commas and
 * brackets in the literals must balance by hand. Each text function writes an opening, appends
 * records until the byte length reaches a target, then closes what it opened. The values that vary
 * come from the loop index or from an Lcg created afresh inside the call, so repeated calls give
 * the same bytes. The length is tested before a record is added, so a text ends somewhat past its
 * target.
 */
#pragma once
// Deterministic JSON texts for the reply benchmarks: the game's reply shape (an envelope around a table of
// item rows) at any size, and three shapes common in public JSON corpora: a map of number pairs, an event
// catalogue keyed by numeric ids, and a social feed of posts with their authors.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// The fixed seed makes each new instance repeat the same sequence. Adding, removing or reordering
// draws changes all later values, and with them the benchmark's input.
class Lcg {
public:
    uint32_t next() {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. The shift drops
        // the low 33 bits, the weaker ones in such a generator, and leaves a 31-bit result from 0
        // to 2147483647.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    // Gives 0 to n - 1; n must not be 0, as the remainder would be undefined.
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint64_t state_ = 88172645463325252ull;
};

// Fields cycle with different periods, so neighbouring rows differ without random draws. Row 301
// has item_id 1, rate 0.25 (301 % 7 is 0, joined to the literal ".25"), price 401, is_new true and
// position [2,1].
inline std::string itemRow(int i) {
    const std::string id = std::to_string(i);
    return R"({"id":)" + id + R"(,"item_id":)" + std::to_string(i % 300) + R"(,"name":"森の宝箱 No.)" + id +
           R"(","description":"ダンジョンで見つかるめずらしい宝箱","rate":)" + std::to_string(i % 7) +
           R"(.25,"price":)" + std::to_string(100 + i % 900) + R"(,"unlock_flag":1,"is_new":)" +
           (i % 2 ? "true" : "false") + R"(,"position":[)" + std::to_string(i % 13) + "," +
           std::to_string(i % 5) + "]}";
}

// The game server's reply: its envelope, "result" holding one table of rows, grown to `bytes`.
inline std::string replyText(size_t bytes) {
    std::string text = R"({"result_code":0,"api_code":0,"server_time":1700000000,"result":{"item":[)";
    // If `bytes` is no larger than the opening, no row is added and the table is an empty but
    // valid array. The comma goes before each row except the first, so none trails at the end.
    for (int i = 0; text.size() < bytes; ++i) text += (i ? "," : "") + itemRow(i);
    return text + "]}}";
}

// Mostly numbers: polygons of coordinate pairs with 15 to 17 significant digits (about 2.2 MB).
inline std::string numbersText() {
    Lcg random;
    std::string text = R"({"type":"FeatureCollection","features":[)";
    // The longest pair, with its comma, brackets, signs and 15 decimals on both numbers, takes 43
    // characters plus the terminator.
    char number[64];
    for (int feature = 0; text.size() < 2200000; ++feature) {
        if (feature) text += ',';
        text += R"({"type":"Feature","properties":{"name":"region )" + std::to_string(feature) +
                R"("},"geometry":{"type":"Polygon","coordinates":[[)";
        for (int point = 0; point < 400; ++point) {
            const double x = -180.0 + random.next() / 4294967296.0 * 360.0;
            const double y = -90.0 + random.next() / 4294967296.0 * 180.0;
            std::snprintf(number, sizeof number, "%s[%.15f,%.15f]", point ? "," : "", x, y);
            text += number;
        }
        // Closes the ring, the polygon's coordinate array, the geometry and the feature, in that
        // order.
        text += "]]}}";
    }
    return text + "]}";
}

// A catalogue: names and events keyed by numeric ids, performances with prices and seat areas (1.7 MB).
inline std::string catalogueText() {
    Lcg random;
    std::string text = R"({"areaNames":{)";
    // The inner parentheses matter: they build a std::string first, since two character pointers
    // cannot be added.
    for (int i = 0; i < 20; ++i)
        text += (i ? "," : "") + ("\"" + std::to_string(205705993 + i * 3) + "\":\"Parterre ") +
                std::to_string(i) + "\"";
    text += R"(},"events":{)";
    for (int i = 0; i < 180; ++i) {
        const std::string id = std::to_string(138586341 + i * 7);
        text +=
            (i ? "," : "") + ("\"" + id + "\":{\"description\":null,\"id\":") + id +
            R"(,"logo":"/images/UE0AAAAACEKo6QAAAAZDSVRN","name":"Concert )" + std::to_string(i) +
            R"(","subTopicIds":[337184269,337184283],"subjectCode":null,"subtitle":null,"topicIds":[324846099,107888604]})";
    }
    text += R"(},"performances":[)";
    for (int i = 0; text.size() < 1700000; ++i) {
        // The remainder keeps each eventId among the 180 events written above: performance 181
        // refers to event 138586348, the second one. Change both counts together.
        text += (i ? "," : "") + std::string(R"({"eventId":)") + std::to_string(138586341 + (i % 180) * 7) +
                R"(,"id":)" + std::to_string(339887544 + i) + R"(,"logo":null,"name":null,"prices":[)";
        // Prices and seat categories both count up from 338937295 over three entries, so each
        // price names a category listed in the same performance. The five areas likewise reuse the
        // first five ids of areaNames.
        for (int p = 0; p < 3; ++p)
            text += (p ? "," : "") + std::string(R"({"amount":)") +
                    std::to_string(9000 + random.below(90000)) +
                    R"(,"audienceSubCategoryId":337100890,"seatCategoryId":)" +
                    std::to_string(338937295 + p) + "}";
        text += R"(],"seatCategories":[)";
        for (int c = 0; c < 3; ++c) {
            text += (c ? "," : "") + std::string(R"({"areas":[)");
            for (int a = 0; a < 5; ++a)
                text += (a ? "," : "") + std::string(R"({"areaId":)") + std::to_string(205705993 + a * 3) +
                        R"(,"blockIds":[]})";
            text += R"(],"seatCategoryId":)" + std::to_string(338937295 + c) + "}";
        }
        // Starts lie one day apart in milliseconds. The LL suffix makes the product 64-bit; a
        // 32-bit int would overflow from i = 25.
        text += R"(],"seatMapImage":null,"start":)" + std::to_string(1372616400000LL + i * 86400000LL) +
                R"(,"venueCode":"PLEYEL_PLEYEL"})";
    }
    return text + "]}";
}

// A social feed: posts with their author's profile, entities and texts with escapes (about 0.6 MB).
inline std::string feedText() {
    Lcg random;
    std::string text = R"({"statuses":[)";
    for (int i = 0; text.size() < 600000; ++i) {
        // These ids exceed 2^53, so a parser that stores numbers as doubles cannot hold all of
        // them exactly; id_str carries the same digits as text.
        const std::string id = std::to_string(505874924095815681LL + i * 1000);
        const std::string user = std::to_string(1186275104 + random.below(100000));
        // In raw literals \n and \" stay as two characters each, so they reach the parser as JSON
        // escapes that it has to decode.
        text +=
            (i ? "," : "") +
            std::string(R"({"metadata":{"result_type":"recent","iso_language_code":"ja"},)") +
            R"("created_at":"Sun Aug 31 00:29:15 +0000 2014","id":)" + id + R"(,"id_str":")" + id +
            R"(","text":"@aym0566x \n\n名前:前田あゆみ\n第一印象:なんか怖っ！\n今の印象:とりあえずキモい。噛み合わない\n好きなところ:ぶすでキモいとこ😋✨✨\n思い出:んーーー、ありすぎ😊❤️",)"
            R"("source":"<a href=\"http://twitter.com/download/iphone\" rel=\"nofollow\">Twitter for iPhone</a>",)"
            R"("truncated":false,"in_reply_to_status_id":null,"in_reply_to_user_id":866260188,)"
            R"("user":{"id":)" +
            user + R"(,"id_str":")" + user +
            R"(","name":"AYUMI","screen_name":"ayuu0123","location":"","description":"元野球部マネージャー❤︎…最高の夏をありがとう…❤︎",)"
            R"("url":null,"protected":false,"followers_count":262,"friends_count":252,"listed_count":0,)"
            R"("created_at":"Sun Feb 10 08:00:02 +0000 2013","favourites_count":235,"utc_offset":null,)"
            R"("time_zone":null,"geo_enabled":false,"verified":false,"statuses_count":1769,"lang":"en",)"
            R"("contributors_enabled":false,"is_translator":false,"profile_background_color":"C0DEED",)"
            R"("profile_image_url":"http://pbs.twimg.com/profile_images/497760886795153410/LDjAwR_y_normal.jpeg",)"
            R"("profile_use_background_image":true,"default_profile":true,"following":false,"notifications":false},)"
            R"("geo":null,"coordinates":null,"place":null,"contributors":null,"retweet_count":)" +
            std::to_string(random.below(100)) +
            R"(,"favorite_count":0,"entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[{"screen_name":"aym0566x","name":"前田あゆみ","id":866260188,"id_str":"866260188","indices":[0,9]}]},)"
            R"("favorited":false,"retweeted":false,"lang":"ja"})";
    }
    return text + R"(],"search_metadata":{"completed_in":0.087,"max_id":505874924095815681,"count":100}})";
}

}  // namespace bench
