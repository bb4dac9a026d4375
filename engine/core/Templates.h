#pragma once
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

class Node;

// A template (prefab): a JSON node tree under content/templates/, named by its file name.
// Node members: name, tag, layer (a layer name), active, position, rotation (Euler degrees),
// scale, components ([{"Type": {fields}}]), children, and "template" to nest another template.
// Unknown members are errors.
class Templates {
public:
    // Forgets every cached template and re-indexes content/templates/.
    static void Reload();
    static bool Exists(const std::string& name);
    // Copies of the template NAME under PARENT (or as a root); nullptr with error lines naming
    // the file and the JSON path when the file is missing, not JSON or does not bind.
    static Node* Instantiate(const std::string& name, Node* parent = nullptr);
    // Builds the node JSON under PARENT (scenes use it). FILE names the source in errors.
    static Node* Build(const Json& node, Node* parent, const std::string& file,
                       std::vector<std::string>& errors);
    // The parsed JSON of a template; nullptr (with an error line) when it cannot be read.
    static const Json* Get(const std::string& name);
};

// Instantiate(template, parent), as the game's code reads it.
inline Node* Instantiate(const std::string& templateName, Node* parent = nullptr) {
    return Templates::Instantiate(templateName, parent);
}

}  // namespace engine
