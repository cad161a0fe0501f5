// Handles to a type this file only knows by its declaration: held, copied,
// checked, compared and redirected by a template copy.
#include <gtest/gtest.h>

#include "DeclaredTarget.h"
#include "engine/Engine.h"

using namespace eng;

TEST(DeclaredTargetTest, AHandleToADeclaredTypeIsCopiedCheckedAndRedirectedByACopy) {
    Engine::reset();
    auto tmpl = GameObject::createTemplate("Holder");
    auto* holder = tmpl->addComponent<TargetHolder>();
    GameObject* inner = GameObject::create("Inner", tmpl.get());
    holder->target = addDeclaredTarget(inner);
    ASSERT_TRUE(holder->target);

    GameObject* copy = GameObject::instantiate(*tmpl);
    TargetHolder* copied = copy->getComponent<TargetHolder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->target);
    EXPECT_FALSE(copied->target == holder->target);
    EXPECT_EQ(ownerOf(copied->target), copy->child(0));
    EXPECT_EQ(ownerOf(holder->target), inner);

    Ref<DeclaredTarget> kept = copied->target;
    Ref<DeclaredTarget> moved = std::move(kept);
    EXPECT_TRUE(moved == copied->target);
    GameObject::destroy(copy->child(0));
    Engine::frame(Engine::kDefaultStep);
    EXPECT_FALSE(copied->target);
    EXPECT_TRUE(moved == nullptr);
    EXPECT_TRUE(holder->target);  // the template's own target stays
    Engine::reset();
}
