#pragma once
#include <string>
#include <vector>

namespace engine {

// Scenes by index, as listed in content/scenes/scenes.json ({"scenes": ["boot", "main"]}).
// A scene file content/scenes/NAME.json is {"name": NAME, "roots": [node, ...]}, each root a
// template node.
class SceneManager {
public:
    // Loads scene INDEX at the end of the current frame.
    static void LoadScene(int index);
    // Loads at once; false (with error lines naming the file and the JSON path) when the scene
    // is missing, not JSON or does not build, in which case the current scene stays.
    static bool LoadSceneNow(int index);
    static bool LoadSceneFile(const std::string& name, int index = -1);
    static int SceneCount();
    static std::vector<std::string> SceneNames();
    static int ActiveSceneIndex();
};

}  // namespace engine
