/*
 * Reads the designer's AI score records from JSON. Each Load resets its record and hands
 * LoadRecord a list of Member loaders, one per allowed key. LoadRecord walks the keys found in the
 * JSON and calls the matching loader, which passes the value on to the field type's own Load. The
 * first error ends the load with false, with the path of the faulty member in the message.
 */
#include "game/ai/AIRecords.h"

#include <functional>
#include <utility>

namespace {
using engine::Json;
using engine::LoadContext;

// Loads the members of an object record through one loader per member name; a member the record
// does not have is an error naming it, so a designer's typo shows at load.
bool LoadRecord(
    const Json& j, LoadContext& ctx, const std::string& m, const char* what,
    std::initializer_list<std::pair<const char*, std::function<bool(const Json&, const std::string&)>>>
        members) {
    // The comma expression makes the result false whatever Fail returns.
    if (!j.is_object()) return ctx.Fail(m, std::string("expected ") + what + " object"), false;
    // The walk goes over the keys present, not the members expected, so an absent member is no
    // error and keeps its default.
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const auto& [name, load] : members) {
            if (key != name) continue;
            known = true;
            // The path grows by one key per level: "actions/0" becomes "actions/0/score".
            if (!load(value, m + "/" + key)) return false;
        }
        if (!known) return ctx.Fail(m + "/" + key, std::string("unknown member of ") + what), false;
    }
    return true;
}

// The loader holds references to the field and the context, so it must not outlive the Load call
// that made it; LoadRecord runs it before returning.
template <class V>
std::pair<const char*, std::function<bool(const Json&, const std::string&)>> Member(const char* name,
                                                                                    V& field,
                                                                                    LoadContext& ctx) {
    return {name, [&field, &ctx](const Json& j, const std::string& at) {
                return engine::FieldTraits<V>::Load(j, field, ctx, at);
            }};
}
}  // namespace

bool engine::FieldTraits<AIDecisionAction>::Load(const Json& j, AIDecisionAction& out, LoadContext& ctx,
                                                 const std::string& m) {
    // The reset matters when OUT is reused: members absent from the JSON would otherwise keep old
    // values.
    out = {};
    return LoadRecord(j, ctx, m, "a decision score",
                      {Member("type", out.type, ctx), Member("score", out.score, ctx)});
}

bool engine::FieldTraits<AIStateAction>::Load(const Json& j, AIStateAction& out, LoadContext& ctx,
                                              const std::string& m) {
    out = {};
    return LoadRecord(j, ctx, m, "a state score",
                      {Member("type", out.type, ctx), Member("score", out.score, ctx)});
}

bool engine::FieldTraits<AIAction>::Load(const Json& j, AIAction& out, LoadContext& ctx,
                                         const std::string& m) {
    out = {};
    return LoadRecord(
        j, ctx, m, "an NPC action record",
        {Member("type", out.type, ctx), Member("defalutScore", out.defalutScore, ctx),
         Member("decisionList", out.decisionList, ctx), Member("stateList", out.stateList, ctx)});
}

// AICharacterPlayer finds these records by their position in actionList and does not read type, so
// the order in the data counts.
bool engine::FieldTraits<AIActionPlayer>::Load(const Json& j, AIActionPlayer& out, LoadContext& ctx,
                                               const std::string& m) {
    out = {};
    return LoadRecord(j, ctx, m, "a rival action record",
                      {Member("type", out.type, ctx), Member("defalutScore", out.defalutScore, ctx),
                       Member("stateList", out.stateList, ctx)});
}

// Position counts here too: the rating picks the record, and the behaviour's number picks the
// entry of scoreList.
bool engine::FieldTraits<AITargetAction>::Load(const Json& j, AITargetAction& out, LoadContext& ctx,
                                               const std::string& m) {
    out = {};
    return LoadRecord(j, ctx, m, "a target rating record",
                      {Member("type", out.type, ctx), Member("scoreList", out.scoreList, ctx)});
}

bool engine::FieldTraits<AITargetDecision>::Load(const Json& j, AITargetDecision& out, LoadContext& ctx,
                                                 const std::string& m) {
    out = {};
    return LoadRecord(j, ctx, m, "a target decision record",
                      {Member("type", out.type, ctx), Member("score", out.score, ctx)});
}
