/*
 * Registers constraints and handlers under conditions and switches them as the layout state
 * changes. Builders fill the groups, callers write the wanted values into the target state, and
 * Apply compares it with the applied state to find which groups change. All state sits in the
 * current LayoutMachine, including named constraints, views and the guides sized from a reference
 * length. Registering alone activates nothing: ActivateBase, ActivateAdded or Apply must follow.
 */
#include "app/layout/Layout.h"

#include <array>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/Sizing.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {
namespace {

using Machine = LayoutMachine;

Machine& M() {
    return LayoutMachine::Current();
}

// Finds the condition's group or appends a new one. The map stores an index, which stays right
// when the vector grows, and each Group is allocated separately, so references to it survive that
// growth too.
Group& GroupFor(const LG& condition) {
    Machine& m = M();
    std::string key = condition.Key();
    auto it = m.byKey.find(key);
    if (it != m.byKey.end()) return *m.groups[it->second].second;
    // The size before the append is the index the new group is about to get.
    m.byKey.emplace(std::move(key), m.groups.size());
    m.groups.emplace_back(condition, std::make_unique<Group>());
    return *m.groups.back().second;
}

constexpr std::array<LProp, 3> kUserProps = {LProp::kVarCalc, LProp::kVarTape, LProp::kScribblePad};

}  // namespace

const std::shared_ptr<PropState>& Layout::Target() {
    return M().target;
}

const std::shared_ptr<PropState>& Layout::Applied() {
    return M().applied;
}

const std::shared_ptr<PropState>& Layout::Saved() {
    return M().saved;
}

void Layout::SaveUserProps() {
    PropState& saved = *Saved();
    saved.Clear();
    for (LProp p : kUserProps) saved.Set(p, Target()->Get(p));
}

// Writes to the target only, so the restored values show after the next Apply. Properties that
// were not saved are left as they are, and clearing at the end makes a second restore do nothing.
void Layout::RestoreUserProps() {
    PropState& saved = *Saved();
    for (LProp p : kUserProps) {
        if (saved.Has(p)) Target()->SetIfAllowed(p, saved.Get(p));
    }
    saved.Clear();
}

void Layout::Add(const LG& condition, Constraint constraint) {
    GroupFor(condition).Add(std::move(constraint));
}

void Layout::AddAll(const LG& condition, const std::vector<Constraint>& constraints) {
    GroupFor(condition).AddAll(constraints);
}

void Layout::AddHandler(const LG& condition, Handler handler) {
    GroupFor(condition).AddHandler(std::move(handler));
}

void Layout::AddInScope(Constraint constraint) {
    Add(LG::Create(false), std::move(constraint));
}

void Layout::AddAllInScope(const std::vector<Constraint>& constraints) {
    AddAll(LG::Create(false), constraints);
}

void Layout::AddHandlerInScope(Handler handler) {
    AddHandler(LG::Create(false), std::move(handler));
}

std::vector<LG> Layout::Conditions() {
    std::vector<LG> all;
    for (const auto& entry : M().groups) all.push_back(entry.first);
    return all;
}

// Unlike GroupFor, this never creates a group; the result is null for a condition nobody has
// registered.
Group* Layout::FindGroup(const LG& condition) {
    Machine& m = M();
    auto it = m.byKey.find(condition.Key());
    return it == m.byKey.end() ? nullptr : m.groups[it->second].second.get();
}

std::vector<LG> Layout::MatchingGroups(const PropState& state) {
    std::vector<LG> matching;
    for (const auto& [condition, group] : M().groups) {
        if (condition.Matches(state)) matching.push_back(condition);
    }
    return matching;
}

// Any rule fails against an empty state, so this reaches just the group without rules.
void Layout::ActivateBase() {
    auto none = PropState::Create(true);
    for (auto& [condition, group] : M().groups) {
        if (condition.Matches(*none)) group->Activate();
    }
}

// Brings in what was registered after the last switch. Conditions are tested against the applied
// state, because a pending target has not been switched to yet. A group that is already active
// handles only its additions, while a new one is activated in full.
void Layout::ActivateAdded() {
    Machine& m = M();
    // By index: a handler may register further groups.
    for (size_t i = 0, count = m.groups.size(); i < count; ++i) {
        if (!m.groups[i].first.Matches(*m.applied)) continue;
        Group& group = *m.groups[i].second;
        if (group.IsActive()) {
            group.ActivateAdded();
        } else {
            group.Activate();
        }
    }
}

// Switches only groups whose match differs between the two states. Going from varTape "above" to
// "aside" turns off groups that need "above" and turns on those that need "aside"; a group
// matching both is left alone and its handlers do not run. Additions to such a group wait for
// ActivateAdded.
void Layout::Apply() {
    Machine& m = M();
    // Both sides are decided before anything switches (handlers may write Target).
    std::vector<bool> was(m.groups.size()), now(m.groups.size());
    for (size_t i = 0; i < m.groups.size(); ++i) {
        was[i] = m.groups[i].first.Matches(*m.applied);
        now[i] = m.groups[i].first.Matches(*m.target);
    }
    const size_t count = m.groups.size();
    // All deactivations come before the first activation, so constraints of the old and the new
    // layout that contradict each other are not active together.
    for (size_t i = 0; i < count; ++i) {
        if (was[i] && !now[i]) m.groups[i].second->Deactivate();
    }
    for (size_t i = 0; i < count; ++i) {
        if (now[i] && !was[i]) m.groups[i].second->Activate();
    }
    // A copy keeps later writes to the target from changing the applied state. As it is made last,
    // handlers running above still see the previous applied state.
    m.applied = PropState::CreateCopy(*m.target);
}

// Passing false for apply lets a caller change several properties and switch groups once at the
// end.
void Layout::SetProp(LProp prop, const std::string& value, bool apply) {
    Target()->Set(prop, value);
    if (apply) Apply();
}

bool Layout::Matches(const LG& condition, bool applied) {
    return condition.Matches(applied ? *Applied() : *Target());
}

// Registering a name again replaces the constraint stored under it.
void Layout::Register(Constraint constraint, const std::string& name) {
    M().named[name] = std::move(constraint);
}

Layout::Constraint Layout::Named(const std::string& name) {
    auto& named = M().named;
    auto it = named.find(name);
    return it == named.end() ? nullptr : it->second;
}

// The warning does not stop the caller: the result is still null and must be checked before use.
Layout::Constraint Layout::RequireNamed(const std::string& name, const std::string& reader) {
    Constraint c = Named(name);
    if (!c)
        core::Log::Warning("layout: " + reader + " needs the constraint \"" + name +
                           "\", which is not registered; step skipped");
    return c;
}

void Layout::AddEtalonedGuide(const std::shared_ptr<ui::LayoutGuide>& guide,
                              EtalonedGuide::Dimension dimension, float mult) {
    // The EtalonedGuide constructor dereferences the guide, so a null one has to be dropped here.
    if (!guide) return;
    M().guides.emplace_back(guide, dimension, mult);
}

const std::vector<EtalonedGuide>& Layout::EtalonedGuides() {
    return M().guides;
}

// Picks the share of the reference length for the target state, so sizes can be computed before
// that state is applied. The first match wins.
float Layout::EtalonFactor() {
    using P = LProp;
    const PropState& target = *Target();
    // Conditions with exactly these values, whatever builder scope may be open.
    auto is = [&](LG c) { return c.Matches(target); };
    LG stacked =
        LG::Create(true).With(P::kVarCalc, "noScience").AddAll(P::kVarTape, {"above", "window"});
    // With changes the object it is called on, so each test works on its own copy of stacked.
    if (is(LG(stacked).With(P::kSize, "ipad"))) return 0.02739726f;
    if (is(LG(stacked).With(P::kSize, "iphone"))) return 0.037333332f;
    if (is(LG::Create(true).With(P::kVarCalc, "noScience").With(P::kVarTape, "aside"))) {
        return 0.013020833f;
    }
    if (is(LG::Create(true).With(P::kVarCalc, "withScience").With(P::kScribblePad, "open"))) {
        return 0.026041666f;
    }
    // Covers what no test matched, such as withScience with the pad closed.
    return 0.013020833f;
}

// For noScience with the tape "above" on an iphone, a length of 375 gives a gap of about 14, and a
// guide with mult 0.5 becomes about 7. Call it again after the target or the length changes, since
// guides keep their last constant.
void Layout::UpdateEtalonedGuides(double referenceLength) {
    float gap = EtalonFactor() * static_cast<float>(referenceLength);
    for (EtalonedGuide& g : M().guides) g.Update(gap);
}

void Layout::SetView(ViewRef ref, const std::shared_ptr<ui::View>& view) {
    M().views[static_cast<size_t>(ref)] = view;
}

// The view is held weakly, so the result is null once it has been destroyed or if none was set.
std::shared_ptr<ui::View> Layout::ViewPtr(ViewRef ref) {
    return M().views[static_cast<size_t>(ref)].lock();
}

void Layout::SetTapeHeightGuide(const std::shared_ptr<ui::LayoutGuide>& guide) {
    M().tapeHeightGuide = guide;
}

// Null when the guide is gone; callers should keep the returned pointer while they use it.
std::shared_ptr<ui::LayoutGuide> Layout::TapeHeightGuide() {
    return M().tapeHeightGuide.lock();
}

bool Layout::CompactNotch() {
    return M().compactNotch;
}

void Layout::SetCompactNotch(bool compact) {
    M().compactNotch = compact;
}

}  // namespace layout
