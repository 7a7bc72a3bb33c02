/*
 * Loads the body key and the application version from a JSON settings file. The steps run from
 * opening to parsing to checking the key, and the first that fails sets the error text and returns
 * false before out is touched.
 */
#include "server/ServerSettings.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "net/BodyCipher.h"

namespace loopback {

bool ServerSettings::load(const std::string& path, ServerSettings& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read settings file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // The iterative parser keeps its own stack, so deeply nested input does not use up the call
    // stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "settings file " + path + " is not a JSON object";
        return false;
    }
    auto key = doc.FindMember("gameServerKey");
    if (key == doc.MemberEnd() || !key->value.IsString() ||
        !BodyCipher::isValidKey(std::string_view(key->value.GetString(), key->value.GetStringLength()))) {
        error = "settings file " + path + " has no 16-character gameServerKey";
        return false;
    }
    out.gameServerKey.assign(key->value.GetString(), key->value.GetStringLength());
    auto version = doc.FindMember("appVersion");
    // The version is optional: when it is missing or not a string, out.appVersion keeps its
    // earlier value and loading still succeeds.
    if (version != doc.MemberEnd() && version->value.IsString()) out.appVersion = version->value.GetString();
    return true;
}

}  // namespace loopback
