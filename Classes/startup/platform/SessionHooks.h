#pragma once
// What the platform sessions ask of the layers above them: the scene manager, the scene bases, the sound
// manager and the JSON and CSV readers. The application installs the real ones at launch; until then
// scene and music requests go nowhere and replies and tables are read by the small readers here, which
// follow the game's converters (numbers as doubles, every CSV field a string). Main thread only.
#include <functional>
#include <string>

#include "engine/base/Variant.h"

class SessionHooks {
public:
    // refreshScene of the current scene's main layer.
    std::function<void()> refreshCurrentScene;
    // showAlert on the current scene's main layer, with no close action.
    std::function<void(int alertId)> showAlert;
    // The scene manager's changeScene(sceneId, mode).
    std::function<void(int sceneId, int mode)> changeScene;
    std::function<void()> pauseMusic;
    std::function<void()> resumeMusic;
    // JSON text to the members of its root object; a text that does not parse gives an empty map.
    std::function<engine::VariantMap(const std::string& json)> convertToValueMap;
    // A CSV table of the package (header line, comma-separated, every value a string).
    std::function<engine::VariantList(const std::string& path)> loadCsv;

    static SessionHooks& getInstance();
    // Back to the defaults described above.
    void reset();

    static engine::VariantMap readJsonObject(const std::string& json);
    static engine::VariantList readCsvFile(const std::string& path);

private:
    SessionHooks() { reset(); }
};
