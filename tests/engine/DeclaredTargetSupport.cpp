/*
 * Creates the component and looks up its owner where the class is complete.
 */
#include "DeclaredTarget.h"

class DeclaredTarget : public eng::ComponentOf<DeclaredTarget> {
public:
    int payload = 7;
};

eng::Ref<DeclaredTarget> addDeclaredTarget(eng::GameObject* g) { return g->addComponent<DeclaredTarget>(); }

eng::GameObject* ownerOf(const eng::Ref<DeclaredTarget>& r) {
    DeclaredTarget* t = r.get();
    // Calling gameObject() needs the full class definition.
    return t ? t->gameObject() : nullptr;
}
