#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {

// State of one template load: where we are (file and JSON path) and what went wrong.
// References to nodes are bound after the whole tree is built, before any Awake.
struct LoadContext {
    struct Binding {
        std::string at;                                 // JSON path of the field, for the error
        std::string nodePath;                           // relative to the template root
        std::function<std::string(Node* target)> bind;  // returns an error text or ""
    };

    std::string file;
    std::string path;  // JSON path of the object being loaded ("/children/0/components/1/Gem")
    std::vector<std::string> errors;
    std::vector<Binding> bindings;

    // Every load error reads "FILE: JSON-PATH: MESSAGE"; AT is a JSON path ("" for the document).
    void FailAt(const std::string& at, const std::string& message) {
        errors.push_back(file + ": " + (at.empty() ? std::string("/") : at) + ": " + message);
    }
    // An error in MEMBER of the object being loaded.
    void Fail(const std::string& member, const std::string& message) { FailAt(path + "/" + member, message); }
};

// How a field type reads from JSON. Specialise for new types (meshes, sprites, ...); Load
// returns false after calling ctx.Fail.
template <class V, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static bool Load(const Json& j, bool& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_boolean()) return ctx.Fail(m, "expected true or false"), false;
        out = j.get<bool>();
        return true;
    }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static bool Load(const Json& j, V& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_number()) return ctx.Fail(m, "expected a number"), false;
        if constexpr (std::is_integral_v<V>) {
            if (!j.is_number_integer()) return ctx.Fail(m, "expected a whole number"), false;
        }
        out = j.get<V>();
        return true;
    }
};

// Enum fields are written as the enum's number; a number that names none of its values is refused.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_enum_v<V>>> {
    static bool Load(const Json& j, V& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_number_integer()) return ctx.Fail(m, "expected the enum's number"), false;
        const long long value = j.get<long long>();
        if (!EnumValues<V>::Contains(value))
            return ctx.Fail(m, std::to_string(value) + " is not a value of " +
                                   std::string(EnumValues<V>::Name()) + " (" + EnumValues<V>::List() + ")"),
                   false;
        out = static_cast<V>(value);
        return true;
    }
};

template <>
struct FieldTraits<std::string> {
    static bool Load(const Json& j, std::string& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_string()) return ctx.Fail(m, "expected text"), false;
        out = j.get<std::string>();
        return true;
    }
};

template <int N>
bool LoadFloats(const Json& j, float* out, LoadContext& ctx, const std::string& m) {
    if (!j.is_array() || j.size() != N)
        return ctx.Fail(m, "expected " + std::to_string(N) + " numbers"), false;
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return ctx.Fail(m, "expected numbers"), false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

template <>
struct FieldTraits<Vec2> {
    static bool Load(const Json& j, Vec2& o, LoadContext& c, const std::string& m) {
        return LoadFloats<2>(j, &o.x, c, m);
    }
};
template <>
struct FieldTraits<Vec3> {
    static bool Load(const Json& j, Vec3& o, LoadContext& c, const std::string& m) {
        return LoadFloats<3>(j, &o.x, c, m);
    }
};
template <>
struct FieldTraits<Vec4> {
    static bool Load(const Json& j, Vec4& o, LoadContext& c, const std::string& m) {
        return LoadFloats<4>(j, &o.x, c, m);
    }
};
// Colours are [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static bool Load(const Json& j, Color& o, LoadContext& c, const std::string& m);
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static bool Load(const Json& j, std::vector<V>& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_array()) return ctx.Fail(m, "expected a list"), false;
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldTraits<V>::Load(j[i], out[i], ctx, m + "/" + std::to_string(i))) return false;
        return true;
    }
};

// A node reference: a path from the template root ("" or null for none).
template <class T>
struct FieldTraits<Ref<T>> {
    static bool Load(const Json& j, Ref<T>& out, LoadContext& ctx, const std::string& m) {
        out.Reset();
        if (j.is_null()) return true;
        if (!j.is_string()) return ctx.Fail(m, "expected a node path"), false;
        Ref<T>* target = &out;
        ctx.bindings.push_back({ctx.path + "/" + m, j.get<std::string>(), [target](Node* n) -> std::string {
                                    if constexpr (std::is_same_v<T, Node>) {
                                        target->Reset(n);
                                    } else {
                                        T* c = n->GetComponent<T>();
                                        if (!c) return "node '" + n->name() + "' has no such component";
                                        target->Reset(c);
                                    }
                                    return "";
                                }});
        return true;
    }
};

// A reference to another template by name; resolved when used.
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};
template <>
struct FieldTraits<TemplateRef> {
    static bool Load(const Json& j, TemplateRef& o, LoadContext& c, const std::string& m);
};

// The registry of component types: name, factory and field loaders.
class ComponentRegistry {
public:
    struct FieldEntry {
        std::string name;
        std::function<bool(Component&, const Json&, LoadContext&)> load;
    };
    struct Entry {
        std::string name;
        const ComponentType* type = nullptr;
        std::function<std::unique_ptr<Component>()> create;
        std::vector<FieldEntry> fields;
    };

    // Registers class T under NAME. A name or a class registered twice is a programming error:
    // refused with std::logic_error, which at static initialisation stops the program at once.
    template <class T>
    static Entry& Add(std::string name) {
        return Insert(std::move(name), ComponentType::Of<T>(), [] { return std::make_unique<T>(); });
    }
    static const Entry* Find(const std::string& name);
    static const std::string* NameOf(std::type_index type);
    // Loads the members of FIELDS into C; unknown members are errors.
    static bool LoadFields(const Entry& entry, Component& c, const Json& fields, LoadContext& ctx);

private:
    static Entry& Insert(std::string name, const ComponentType& type,
                         std::function<std::unique_ptr<Component>()> create);
};

template <class T>
class FieldSet {
public:
    explicit FieldSet(ComponentRegistry::Entry& e) : entry(e) {}
    template <class V>
    FieldSet& Field(const char* name, V T::*member) {
        entry.fields.push_back(
            {name, [member, n = std::string(name)](Component& c, const Json& j, LoadContext& ctx) {
                 return FieldTraits<V>::Load(j, static_cast<T&>(c).*member, ctx, n);
             }});
        return *this;
    }

private:
    ComponentRegistry::Entry& entry;
};

// Registers T under NAME; keep one next to the class:
//   const engine::Registration<DropItem> reg("DropItem", [](auto& f) { f.Field("type", &DropItem::type); });
template <class T>
struct Registration {
    Registration(const char* name, const std::function<void(FieldSet<T>&)>& fields = {}) {
        auto& e = ComponentRegistry::Add<T>(name);
        FieldSet<T> set(e);
        if (fields) fields(set);
    }
};

}  // namespace engine
