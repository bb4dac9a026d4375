/*
 * Reads the scene list and turns a scene file into the active scene. An index is resolved to a
 * name through the list, then the file is checked, built in full under a temporary holder, and
 * only then swapped in. A failure on the way is logged and ends the load before the swap.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace engine {

std::vector<std::string> SceneManager::SceneNames() {
    std::vector<std::string> names;
    auto text = Content::ReadText("scenes/scenes.json");
    if (!text) return names;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check catches.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error("scenes/scenes.json: expected {\"scenes\": [names]}");
        return names;
    }
    // Entries that are not strings are skipped and take no index: ["a", 5, "b"] makes "b" scene 1.
    for (auto& s : j["scenes"])
        if (s.is_string()) names.push_back(s.get<std::string>());
    return names;
}

int SceneManager::SceneCount() {
    return static_cast<int>(SceneNames().size());
}
int SceneManager::ActiveSceneIndex() {
    return World::Get().ActiveScene().buildIndex();
}

// The index is checked only when the deferred call runs, so a bad one shows up as a log line at
// the end of the frame, not here.
void SceneManager::LoadScene(int index) {
    World::Get().AtEndOfFrame([index] { LoadSceneNow(index); });
}

bool SceneManager::LoadSceneNow(int index) {
    auto names = SceneNames();
    if (index < 0 || index >= static_cast<int>(names.size())) {
        Log::Error("scene index " + std::to_string(index) + " is not in scenes/scenes.json");
        return false;
    }
    return LoadSceneFile(names[static_cast<size_t>(index)], index);
}

bool SceneManager::LoadSceneFile(const std::string& name, int index) {
    std::string file = "scenes/" + name + ".json";
    auto text = Content::ReadText(file);
    if (!text) {
        Log::Error(file + ": missing");
        return false;
    }
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of a double's range (1e400) alike.
        Log::Error(file + ": not JSON: " + e.what());
        return false;
    }
    if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
        Log::Error(file + ": /roots: expected a list of nodes");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "name" && it.key() != "roots") {
            Log::Error(file + ": /" + it.key() + ": unknown member");
            return false;
        }
    }
    // Build into an inactive holder that survives the swap, so a scene that does not build
    // leaves the current one alone and nothing wakes before every root is in place.
    World& world = World::Get();
    Node* holder = Node::Create("__loading__");
    holder->SetActive(false);
    world.MakePersistent(*holder);
    std::vector<std::string> errors;
    const Json& roots = j["roots"];
    for (size_t i = 0; i < roots.size(); ++i) {
        std::vector<std::string> rootErrors;
        Templates::Build(roots[i], holder, file, rootErrors);
        for (auto& e : rootErrors) {
            // The root's position is spliced in after the file name: for root 2, "f.json: /tag:
            // expected text" becomes "f.json: /roots/2/tag: expected text".
            auto colon = e.find(": ");
            errors.push_back(colon == std::string::npos ? e
                                                        : e.substr(0, colon + 2) + "/roots/" +
                                                              std::to_string(i) + e.substr(colon + 2));
        }
    }
    if (!errors.empty()) {
        for (auto& e : errors) Log::Error(e);
        DestroyImmediate(holder);
        return false;
    }
    // These pointers are still used after the holder is destroyed, so the moves into the active
    // scene must come before that.
    std::vector<Node*> built;
    for (int i = 0; i < holder->childCount(); ++i) built.push_back(holder->child(i));
    world.ReplaceActiveScene(j.value("name", name), index);
    for (Node* n : built) world.MoveToActive(*n, false);
    DestroyImmediate(holder);
    for (Node* n : built) world.RefreshActivity(*n);
    return true;
}

}  // namespace engine
