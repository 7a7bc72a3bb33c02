#pragma once
// A sprite-frame sheet (format 2 property list) of one square frame named `frame`, `side` points on a
// side at the picture's top-left corner, over the picture file `picture` beside it.
#include <string>

namespace testsupport {

inline std::string oneFrameSheet(const std::string& frame, int side, const std::string& picture) {
    const std::string size = std::to_string(side) + "," + std::to_string(side);
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)"
           "<key>" +
           frame + "</key><dict><key>frame</key><string>{{0,0},{" + size +
           "}}</string>"
           R"(<key>offset</key><string>{0,0}</string><key>rotated</key><false/>)"
           "<key>sourceColorRect</key><string>{{0,0},{" +
           size +
           "}}</string>"
           "<key>sourceSize</key><string>{" +
           size +
           "}</string></dict></dict><key>metadata</key><dict>"
           "<key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           picture + "</string></dict></dict></plist>";
}

}  // namespace testsupport
