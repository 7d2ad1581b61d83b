/*
 * Keeps the tree of components and their owners. A component adds itself to its owner's list when
 * built. When destroyed, it first deletes the components it owns, newest first, and then takes
 * itself off its owner's list. KeyboardShiftState turns the current key and mouse button states
 * into TShiftState bits.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->InsertComponent(this);
}

// Clearing owner_ before the delete stops the child's own destructor from calling RemoveComponent
// on this vector while the loop is emptying it.
TComponent::~TComponent() {
    // Owned components go first, the last created first.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) owner_->RemoveComponent(this);
}

// Only direct children are searched, in creation order; with duplicate names the first one created
// wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) { components_.push_back(c); }

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

// A negative GetKeyState result means the key is down, as of the input message being handled, not
// the hardware state at this instant.
TShiftState KeyboardShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}
