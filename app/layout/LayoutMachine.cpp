#include "app/layout/LayoutMachine.h"

#include <algorithm>

#include "app/layout/SwitcherHooks.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {
namespace {

// The machines alive, newest last; the newest is current.
std::vector<LayoutMachine*>& Alive() {
    static std::vector<LayoutMachine*> alive;
    return alive;
}

}  // namespace

LayoutMachine::LayoutMachine() {
    Alive().push_back(this);
}

LayoutMachine::~LayoutMachine() {
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

LayoutMachine& LayoutMachine::Current() {
    if (!Alive().empty()) return *Alive().back();
    // Views tested alone, outside any application, register here. Never freed: views of such
    // tests may outlive every static.
    static LayoutMachine* const own = [] {
        auto* machine = new LayoutMachine;
        Alive().clear();  // not current once another is made
        return machine;
    }();
    return *own;
}

}  // namespace layout
