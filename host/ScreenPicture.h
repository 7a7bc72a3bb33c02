#pragma once
// Pictures of the screen for the host's --capture, --pictures and --dump-screen: the running scene (or
// one node) drawn by the engine's renderer and written as a PNG. A failure is one line on stderr.
#include <string>

namespace engine {
class Node;
}

namespace ScreenPicture {

// The running scene; false (and a line on stderr) when there is none or the file cannot be written.
bool writeScene(const std::string& path);
// `node` as it stands on the screen, over the visible area.
bool writeNode(const engine::Node* node, const std::string& path);

}  // namespace ScreenPicture
