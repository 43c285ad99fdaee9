#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/layout/EtalonedGuide.h"
#include "app/layout/Group.h"
#include "app/layout/LG.h"
#include "app/layout/PropState.h"
#include "app/layout/ViewRef.h"
#include "platform/ui/View.h"

namespace ui {
class LayoutConstraint;
class LayoutGuide;
}  // namespace ui

namespace layout {

// The layout machine of the main screen: the three layout states, the groups of constraints and
// handlers registered under conditions, named constraints, etaloned guides and the main views.
// Builders register everything once; Apply switches the groups that differ between the applied
// and the target state. Works on the current LayoutMachine; main thread only.
class Layout {
  public:
    using Constraint = std::shared_ptr<ui::LayoutConstraint>;
    using Handler = Group::Handler;

    // --- states ------------------------------------------------------------------------------

    // Made on first use with all nine properties "". Target and Saved stay the same objects;
    // Applied is replaced by a copy of Target at every apply.
    static const std::shared_ptr<PropState>& Target();
    static const std::shared_ptr<PropState>& Applied();
    static const std::shared_ptr<PropState>& Saved();
    // Saved := Target's varCalc, varTape and scribblePad ("" when absent).
    static void SaveUserProps();
    // Those three back into Target where allowed; Saved is emptied either way.
    static void RestoreUserProps();

    // --- registration (nothing activates here) -----------------------------------------------

    static void Add(const LG& condition, Constraint constraint);
    static void AddAll(const LG& condition, const std::vector<Constraint>& constraints);
    static void AddHandler(const LG& condition, Handler handler);
    // Under a copy of the current scope's rules.
    static void AddInScope(Constraint constraint);
    static void AddAllInScope(const std::vector<Constraint>& constraints);
    static void AddHandlerInScope(Handler handler);
    // Every registered condition, in the order the groups were first registered.
    static std::vector<LG> Conditions();
    // The group registered under this condition's key, or null.
    static Group* FindGroup(const LG& condition);

    // --- switching ---------------------------------------------------------------------------

    // Conditions of the groups that match the state, in the order the groups were registered.
    static std::vector<LG> MatchingGroups(const PropState& state);
    // The groups that match a state without properties: only the always-on group.
    static void ActivateBase();
    // What was registered since the last switch under the groups Applied matches (a view built
    // after the screen): on now, as if it had been there all along.
    static void ActivateAdded();
    // Deactivates the groups of Applied that Target no longer matches, then activates the
    // groups Target newly matches; Applied becomes a copy of Target.
    static void Apply();
    static void SetProp(LProp prop, const std::string& value, bool apply);
    static bool Matches(const LG& condition, bool applied);

    // --- named constraints -------------------------------------------------------------------

    // A second registration under a name replaces the first.
    static void Register(Constraint constraint, const std::string& name);
    static Constraint Named(const std::string& name);
    // For readers that need the name: a warning naming it when it is missing.
    static Constraint RequireNamed(const std::string& name, const std::string& reader);

    // --- etaloned guides ---------------------------------------------------------------------

    static void AddEtalonedGuide(const std::shared_ptr<ui::LayoutGuide>& guide,
                                 EtalonedGuide::Dimension dimension, float mult);
    static const std::vector<EtalonedGuide>& EtalonedGuides();
    // Every guide := Mult × factor(Target) × L, in single precision.
    static void UpdateEtalonedGuides(double referenceLength);
    // The etalon gap factor of the target state.
    static float EtalonFactor();

    // --- the main views ----------------------------------------------------------------------

    static void SetView(ViewRef ref, const std::shared_ptr<ui::View>& view);
    // Null when the view is gone or not a T.
    template <class T = ui::View>
    static std::shared_ptr<T> View(ViewRef ref) {
        return std::dynamic_pointer_cast<T>(ViewPtr(ref));
    }
    static void SetTapeHeightGuide(const std::shared_ptr<ui::LayoutGuide>& guide);
    static std::shared_ptr<ui::LayoutGuide> TapeHeightGuide();

    // Set by the main screen controller from the safe area; read by the basic font rule.
    static bool CompactNotch();
    static void SetCompactNotch(bool compact);

  private:
    static std::shared_ptr<ui::View> ViewPtr(ViewRef ref);
};

}  // namespace layout
