/*
 * Maps type names to component factories and field loaders, and reads template JSON into
 * components. Registration fills two maps, one by name and one by C++ class, which Insert keeps in
 * step. Loading looks up each JSON member among the entry's fields and calls that field's loader;
 * errors collect in the LoadContext, so one pass can report several.
 */
#include "engine/core/ComponentRegistry.h"

#include <stdexcept>
#include <unordered_map>

#include "engine/core/Templates.h"

namespace engine {
namespace {
struct RegistryState {
    std::unordered_map<std::string, std::unique_ptr<ComponentRegistry::Entry>> byName;
    std::unordered_map<std::type_index, std::string> names;
};
RegistryState& State() {
    // Built on first use, so registrations that run during static initialisation find it ready
    // whatever order the source files initialise in.
    static RegistryState s;
    return s;
}
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

ComponentRegistry::Entry& ComponentRegistry::Insert(std::string name, const ComponentType& type,
                                                    std::function<std::unique_ptr<Component>()> create) {
    auto& s = State();
    // Both duplicate checks come before any change, so a refused registration leaves the two maps
    // untouched.
    if (s.byName.count(name))
        throw std::logic_error("component type name '" + name + "' is registered twice (" +
                               s.byName[name]->type->className() + ", " + type.className() + ")");
    if (auto it = s.names.find(type.info()); it != s.names.end())
        throw std::logic_error("component class " + type.className() + " is registered twice ('" +
                               it->second + "', '" + name + "')");
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->type = &type;
    entry->create = std::move(create);
    // The entry lives on the heap, so this reference stays valid when the map grows; FieldSet adds
    // fields through it afterwards.
    Entry& ref = *entry;
    s.names[type.info()] = name;
    s.byName[name] = std::move(entry);
    return ref;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
    auto& s = State();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second.get();
}

const std::string* ComponentRegistry::NameOf(std::type_index type) {
    auto& s = State();
    auto it = s.names.find(type);
    return it == s.names.end() ? nullptr : &it->second;
}

bool ComponentRegistry::LoadFields(const Entry& entry, Component& c, const Json& fields, LoadContext& ctx) {
    // A null value means no settings: the component keeps its defaults.
    if (fields.is_null()) return true;
    if (!fields.is_object()) {
        ctx.FailAt(ctx.path, "expected an object of fields");
        return false;
    }
    bool ok = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldEntry* field = nullptr;
        for (const auto& f : entry.fields)
            if (f.name == it.key()) field = &f;
        if (!field) {
            ctx.Fail(it.key(), "unknown field of " + entry.name);
            ok = false;
            continue;
        }
        // The loader stands left of && so that it still runs after an earlier field has failed.
        ok = field->load(c, it.value(), ctx) && ok;
    }
    return ok;
}

bool FieldTraits<Color>::Load(const Json& j, Color& o, LoadContext& c, const std::string& m) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 and stays so when the colour gives only three channels.
            float v[4] = {1, 1, 1, 1};
            // Each step reads two digits after the '#'. "#FF8000" gives 255, 128 and 0, stored as
            // 1, about 0.502 and 0; i stops at 6, leaving alpha alone.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                if (hi < 0 || lo < 0) return c.Fail(m, "bad colour '" + s + "'"), false;
                v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            o = {v[0], v[1], v[2], v[3]};
            return true;
        }
        return c.Fail(m, "bad colour '" + s + "'"), false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return c.Fail(m, "expected colour numbers"), false;
            // Array numbers are taken as they are, without clamping to 0..1.
            v[i] = j[i].get<float>();
        }
        o = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return c.Fail(m, "expected a colour"), false;
}

bool FieldTraits<TemplateRef>::Load(const Json& j, TemplateRef& o, LoadContext& c, const std::string& m) {
    if (j.is_null()) {
        o.name.clear();
        return true;
    }
    if (!j.is_string()) return c.Fail(m, "expected a template name"), false;
    std::string name = j.get<std::string>();
    // An empty name means no template and passes; any other must exist already when the reference
    // is loaded.
    if (!name.empty() && !Templates::Exists(name)) return c.Fail(m, "no template '" + name + "'"), false;
    o.name = name;
    return true;
}

}  // namespace engine
