#pragma once
// A component type that only DeclaredTargetSupport.cpp defines, and a holder
// of a handle to it: the handle test sees the declaration alone.
#include "engine/Object.h"

class DeclaredTarget;

class TargetHolder : public eng::ComponentOf<TargetHolder> {
public:
    eng::Ref<DeclaredTarget> target;
};

// Adds a DeclaredTarget to g and returns a handle to it.
eng::Ref<DeclaredTarget> addDeclaredTarget(eng::GameObject* g);
// The object the target is attached to (null once it is gone).
eng::GameObject* ownerOf(const eng::Ref<DeclaredTarget>& r);
