/*
 * Indexes template files by name, parses them on first use and builds node trees from their JSON.
 * Builder walks the nodes recursively and, once a template's whole tree exists, runs the bindings
 * gathered in its LoadContext. Most problems are collected so that one pass can report many of
 * them, and both Build and Instantiate destroy the tree if there were any. A template's root stays
 * inactive through all this and takes its wanted active state last.
 */
#include "engine/core/Templates.h"

#include <filesystem>
#include <memory>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Get hands out raw pointers into the parsed values; they hold until Reload clears the map.
struct TemplateIndex {
    bool built = false;
    std::unordered_map<std::string, fs::path> files;
    std::unordered_map<std::string, std::unique_ptr<Json>> parsed;
};
TemplateIndex& State() {
    static TemplateIndex s;
    return s;
}

void EnsureIndex() {
    auto& s = State();
    if (s.built) return;
    // Set before the scan, so a missing directory is remembered too and not looked for again until
    // Reload.
    s.built = true;
    std::error_code ec;
    fs::path dir = Content::Path("templates");
    if (!fs::is_directory(dir, ec)) return;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        // The key is the bare file name, without its folder: templates/ui/panel.json is "panel".
        // Of two files with the same name, the one visited later wins.
        if (it->is_regular_file() && it->path().extension() == ".json")
            s.files[it->path().stem().string()] = it->path();
    }
}

// Gives the path used in error lines, falling back to the full path when no relative one can be
// formed.
std::string RelativeName(const fs::path& p) {
    std::error_code ec;
    auto rel = fs::relative(p, Content::Root(), ec);
    return ec ? p.string() : rel.string();
}

// A member that BuildNode learns to read must be listed here as well, or it is reported as
// unknown.
const char* const kNodeMembers[] = {"name",     "tag",   "layer",      "active",   "position",
                                    "rotation", "scale", "components", "children", "template"};

bool KnownMember(const std::string& key) {
    for (const char* m : kNodeMembers)
        if (key == m) return true;
    return false;
}

// One Builder serves one whole build, nested templates included, so the level count and the error
// list span all of them. File name, bindings and JSON paths belong to a LoadContext made afresh
// for each template.
class Builder {
public:
    Builder(std::vector<std::string>& errors) : errors(errors) {}

    // Builds JSON J under PARENT. ROOT: the node is the root of its template (bindings resolve
    // from it, and it starts inactive until everything is bound).
    Node* BuildTemplateRoot(const Json& j, Node* parent, const std::string& file, int depth,
                            bool* desiredActive) {
        LoadContext ctx;
        ctx.file = file;
        Node* root = BuildNode(j, parent, ctx, "", depth, true, desiredActive);
        // BuildNode returns null only before it has created a node, so there is nothing to destroy
        // here, only errors to pass on.
        if (!root) {
            for (auto& e : ctx.errors) errors.push_back(e);
            return nullptr;
        }
        // Bindings wait until the tree is complete, so a component may refer to a node that comes
        // later in the file. A failed one is recorded and the rest still run.
        for (auto& b : ctx.bindings) {
            Node* target = root->Find(b.nodePath);
            if (!target) {
                ctx.FailAt(b.at, "no node '" + b.nodePath + "'");
                continue;
            }
            // The returned text is the error; empty means the binding succeeded.
            std::string err = b.bind(target);
            if (!err.empty()) ctx.FailAt(b.at, err);
        }
        for (auto& e : ctx.errors) errors.push_back(e);
        return root;
    }

private:
    // Creates one node and, through recursion, its children. The path locates the node within its
    // file for error messages. Only a root writes desiredActive, which is why children may pass
    // null for it.
    Node* BuildNode(const Json& j, Node* parent, LoadContext& ctx, const std::string& path, int depth,
                    bool isRoot, bool* desiredActive) {
        // Every level of children is a level of recursion here and in the tree's teardown: a
        // tree deeper than any designer builds is refused before it can exhaust the stack.
        struct Level {
            int& count;
            // Runs on each return path, so early failures lower the count as well.
            ~Level() { --count; }
        } level{++levels};
        if (levels > kMaxLevels) {
            ctx.FailAt(path, "nodes nest deeper than " + std::to_string(kMaxLevels) + " levels");
            return nullptr;
        }
        // Depth grows per nested template, not per child, so 0 to 32 pass and 33 is refused. A
        // template whose root names itself as template stops here at level 34, well before the
        // level limit.
        if (depth > 32) {
            ctx.FailAt(path, "templates nest too deep");
            return nullptr;
        }
        if (!j.is_object()) {
            ctx.FailAt(path, "expected a node object");
            return nullptr;
        }
        // Unknown members are recorded without stopping, so the rest of the node is still checked.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownMember(it.key())) ctx.FailAt(path + "/" + it.key(), "unknown member");

        Node* n = nullptr;
        bool active = true;
        if (j.contains("template")) {
            const Json& t = j["template"];
            if (!t.is_string()) {
                ctx.FailAt(path + "/template", "expected a template name");
                return nullptr;
            }
            std::string name = t.get<std::string>();
            const Json* nested = Templates::Get(name);
            if (!nested) {
                ctx.FailAt(path + "/template", "no template '" + name + "'");
                return nullptr;
            }
            bool nestedActive = true;
            // The nested template is built with its own context: its bindings resolve from its own
            // root and its errors name its own file. Get has succeeded, so the file entry exists.
            n = BuildTemplateRoot(*nested, parent, RelativeName(State().files[name]), depth + 1,
                                  &nestedActive);
            if (!n) return nullptr;
            // The instance is named after the template, whatever the template's root calls itself;
            // a "name" beside "template" then overrides that below.
            n->SetName(name);
            // The template's own active state is the default, which an "active" member of the
            // instance replaces.
            active = nestedActive;
            if (j.contains("components") || j.contains("children"))
                ctx.FailAt(path, "a template instance takes no components or children");
        } else {
            std::string name = "Node";
            if (j.contains("name")) {
                if (!j["name"].is_string())
                    ctx.FailAt(path + "/name", "expected text");
                else
                    name = j["name"].get<std::string>();
            }
            n = parent ? parent->CreateChild(name) : Node::Create(name);
            // Switched off before components and children are added, so the whole tree grows under
            // an inactive root.
            if (isRoot) n->SetActive(false);
        }

        if (j.contains("name") && j["name"].is_string()) n->SetName(j["name"].get<std::string>());
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                n->SetTag(j["tag"].get<std::string>());
            else
                ctx.FailAt(path + "/tag", "expected text");
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // A layer may be a name or a whole number. Anything else, such as 2.5, becomes -1 and
            // fails the range check.
            int layer = l.is_string() ? Layers::NameToLayer(l.get<std::string>())
                                      : (l.is_number_integer() ? l.get<int>() : -1);
            if (layer < 0 || layer > 31)
                ctx.FailAt(path + "/layer", "unknown layer " + l.dump());
            else
                n->SetLayer(layer);
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                active = j["active"].get<bool>();
            else
                ctx.FailAt(path + "/active", "expected true or false");
        }
        // The loaders get their location through the context, so it is set before they run, here
        // and again for each component.
        ctx.path = path;
        Vec3 v;
        if (j.contains("position") && FieldTraits<Vec3>::Load(j["position"], v, ctx, "position"))
            n->SetLocalPosition(v);
        if (j.contains("rotation") && FieldTraits<Vec3>::Load(j["rotation"], v, ctx, "rotation"))
            n->SetLocalEulerAngles(v);
        if (j.contains("scale")) {
            if (j["scale"].is_number())
                n->SetLocalScale(Vec3(j["scale"].get<float>()));
            else if (FieldTraits<Vec3>::Load(j["scale"], v, ctx, "scale"))
                n->SetLocalScale(v);
        }

        // For a template instance the conflict was already reported above, so its list is passed
        // over.
        if (j.contains("components") && !j.contains("template")) {
            const Json& list = j["components"];
            if (!list.is_array()) {
                ctx.FailAt(path + "/components", "expected a list");
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    std::string cpath = path + "/components/" + std::to_string(i);
                    const Json& c = list[i];
                    // Each entry is an object with exactly one key, the component type. Using a
                    // list keeps the order and lets a type appear twice.
                    if (!c.is_object() || c.size() != 1) {
                        ctx.FailAt(cpath, "expected {\"Type\": {fields}}");
                        continue;
                    }
                    const std::string& type = c.begin().key();
                    const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
                    if (!entry) {
                        ctx.FailAt(cpath, "unknown component '" + type + "'");
                        continue;
                    }
                    Component* comp = n->AddComponentObject(entry->create(), *entry->type);
                    ctx.path = cpath + "/" + type;
                    ComponentRegistry::LoadFields(*entry, *comp, c.begin().value(), ctx);
                }
            }
        }
        if (j.contains("children") && !j.contains("template")) {
            const Json& list = j["children"];
            if (!list.is_array()) {
                ctx.FailAt(path + "/children", "expected a list");
            } else {
                // A child that cannot be built leaves its error in the context, and its siblings
                // are still tried. Depth stays the same, since children belong to the same
                // template.
                for (size_t i = 0; i < list.size(); ++i)
                    BuildNode(list[i], n, ctx, path + "/children/" + std::to_string(i), depth, false,
                              nullptr);
            }
        }
        // A template's root stays inactive until everything is bound; the caller activates it.
        if (isRoot)
            *desiredActive = active;
        else
            n->SetActive(active);
        return n;
    }

    static constexpr int kMaxLevels = 64;

    std::vector<std::string>& errors;
    int levels = 0;  // nodes being built, one inside the other (nested templates included)
};
}  // namespace

// Invalidates the pointers that Get has returned. The directory is scanned again on the next
// lookup, not here.
void Templates::Reload() {
    auto& s = State();
    s.built = false;
    s.files.clear();
    s.parsed.clear();
}

bool Templates::Exists(const std::string& name) {
    EnsureIndex();
    return State().files.count(name) > 0;
}

// Returns the cached JSON or parses the file on first request. Failures are not cached, so asking
// again for a broken template reads and logs again.
const Json* Templates::Get(const std::string& name) {
    EnsureIndex();
    auto& s = State();
    if (auto it = s.parsed.find(name); it != s.parsed.end()) return it->second.get();
    auto f = s.files.find(name);
    if (f == s.files.end()) {
        Log::Error("templates/" + name + ".json: missing");
        return nullptr;
    }
    auto text = ReadFile(f->second);
    std::string file = RelativeName(f->second);
    if (!text) {
        Log::Error(file + ": cannot be read");
        return nullptr;
    }
    try {
        auto j = std::make_unique<Json>(Json::parse(*text));
        const Json* raw = j.get();
        s.parsed[name] = std::move(j);
        return raw;
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of a double's range (1e400) alike.
        Log::Error(file + ": not JSON: " + e.what());
        return nullptr;
    }
}

Node* Templates::Build(const Json& node, Node* parent, const std::string& file,
                       std::vector<std::string>& errors) {
    // The caller's list may already hold errors from earlier work; only growth beyond this size
    // counts as a failure of this build.
    size_t before = errors.size();
    Builder builder(errors);
    bool active = true;
    Node* root = builder.BuildTemplateRoot(node, parent, file, 0, &active);
    if (!root) return nullptr;
    if (errors.size() > before) {
        DestroyImmediate(root);
        return nullptr;
    }
    root->SetActive(active);
    return root;
}

// Unlike Build, logs the errors itself and names the root after the template.
Node* Templates::Instantiate(const std::string& name, Node* parent) {
    const Json* j = Get(name);
    if (!j) return nullptr;
    std::vector<std::string> errors;
    Builder builder(errors);
    bool active = true;
    Node* root = builder.BuildTemplateRoot(*j, parent, RelativeName(State().files[name]), 0, &active);
    if (root && errors.empty()) {
        root->SetName(name);
        root->SetActive(active);
        // Activation can end the node, in which case the caller gets null instead of a dead node.
        if (root->IsAlive()) return root;
        return nullptr;
    }
    for (auto& e : errors) Log::Error(e);
    if (root) DestroyImmediate(root);
    return nullptr;
}

}  // namespace engine
