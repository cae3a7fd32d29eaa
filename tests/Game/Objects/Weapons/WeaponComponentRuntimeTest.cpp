// Runtime weapon components made by a firearm template's components: filed
// on each new firearm under their family's runtime id, found and linked by
// the firearm, and holding their template component while they live.

#include "FireArmTestSupport.h"

#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a runtime component saw, kept outside it so it can be read after
// the component is gone.
struct RuntimeTrace {
    int made = 0;
    int destroyed = 0;
    int holderDestroyed = 0;
    std::vector<int> initRates;
    std::vector<game::GenericFireArmTemplate*> initTemplates;
};

template <class Family, int RuntimeId, class Template>
class TracingRuntime final : public game::WeaponComponentRuntime<Family, RuntimeId, Template> {
public:
    TracingRuntime(Template* component, RuntimeTrace& runtimeTrace)
        : game::WeaponComponentRuntime<Family, RuntimeId, Template>(component), trace(runtimeTrace)
    {
        ++trace.made;
    }
    void init(const game::WeaponComponentInitArgs& args) override
    {
        trace.initRates.push_back(args.shotsPerMinute);
        trace.initTemplates.push_back(args.fireArmTemplate);
    }
    RuntimeTrace& trace;

protected:
    ~TracingRuntime() override { ++trace.destroyed; }
    void onHolderDestroyed() override { ++trace.holderDestroyed; }
};

using FireRuntime = TracingRuntime<game::IFireComp, game::kIdFireComp, game::SingleFireComp>;
using AmmoRuntime = TracingRuntime<game::IAmmoComp, game::kIdAmmoComp, game::DefaultAmmoComp>;

class TracingFire final : public game::SingleFireComp {
public:
    explicit TracingFire(RuntimeTrace& runtimeTrace) : trace(runtimeTrace) {}
    core::IRefCounted* createRuntimeComponent() override
    {
        return static_cast<world::IObjectExtension*>(new FireRuntime(this, trace));
    }
    RuntimeTrace& trace;
};

class TracingAmmo final : public game::DefaultAmmoComp {
public:
    explicit TracingAmmo(RuntimeTrace& runtimeTrace) : trace(runtimeTrace) {}
    core::IRefCounted* createRuntimeComponent() override
    {
        return static_cast<world::IObjectExtension*>(new AmmoRuntime(this, trace));
    }
    RuntimeTrace& trace;
};

class WeaponComponentRuntimeTest : public firearmtest::FireArmFixture {
protected:
    // Files a component in the rifle template (which takes its reference).
    template <class T>
    T* file(T* component)
    {
        rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
        return component;
    }
    game::GenericFireArm* makePlainWeapon() { return makeWeapon(false); }

    // Held by the fixture: runtime components write to them until the
    // fixture's world is gone.
    RuntimeTrace fireTrace;
    RuntimeTrace ammoTrace;
    RuntimeTrace otherFireTrace;
};

TEST_F(WeaponComponentRuntimeTest, NewFirearmFilesFindsAndLinksItsRuntimeComponents)
{
    TracingFire* fire = file(new TracingFire(fireTrace));
    ASSERT_TRUE(fire->setRoundsPerMinute(900));
    file(new TracingAmmo(ammoTrace));
    const int templateRefs = fire->getRefCount();

    game::GenericFireArm* weapon = makePlainWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(fireTrace.made, 1);
    EXPECT_EQ(fire->getRefCount(), templateRefs + 1) << "the runtime holds its template component";

    // Filed under the runtime id; every face the object hands out is the
    // same component.
    auto* family = static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    ASSERT_NE(family, nullptr);
    auto* runtime = static_cast<FireRuntime*>(family);
    EXPECT_EQ(static_cast<game::IWeaponComponent*>(weapon->getExtension(game::kIdFireComp, game::kIdWeaponComponent)),
              static_cast<game::IWeaponComponent*>(runtime));
    EXPECT_EQ(static_cast<world::IObjectExtension*>(weapon->getExtension(game::kIdFireComp, world::kIdObjectExtension)),
              static_cast<world::IObjectExtension*>(runtime));
    EXPECT_EQ(runtime->queryInterface(game::kIdAmmoComp), nullptr);
    EXPECT_EQ(runtime->getClassId(), game::kIdFireComp);
    EXPECT_EQ(runtime->getOwner(), weapon);
    EXPECT_EQ(runtime->getHolder(), weapon);
    EXPECT_EQ(runtime->getTemplate(), fire);

    // Both were linked with the template and the fire component's rate.
    EXPECT_EQ(fireTrace.initRates, std::vector<int>{900});
    EXPECT_EQ(ammoTrace.initRates, std::vector<int>{900});
    EXPECT_EQ(fireTrace.initTemplates, std::vector<game::GenericFireArmTemplate*>{rifle});

    // What a family does not override answers the common defaults.
    EXPECT_TRUE(runtime->isSelectable());
    EXPECT_TRUE(runtime->allowActivate());
    EXPECT_FALSE(runtime->pollDelayedFire());

    objects->deleteObject(weapon);
    objects->processDestroyedObjects();
    made.clear();
    EXPECT_EQ(fireTrace.holderDestroyed, 1);
    EXPECT_EQ(fireTrace.destroyed, 1);
    EXPECT_EQ(ammoTrace.destroyed, 1);
    EXPECT_EQ(fire->getRefCount(), templateRefs);
}

TEST_F(WeaponComponentRuntimeTest, WithoutAFireComponentTheRateIsZero)
{
    file(new TracingAmmo(ammoTrace));
    game::GenericFireArm* weapon = makePlainWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->getExtension(game::kIdFireComp, game::kIdFireComp), nullptr);
    EXPECT_EQ(ammoTrace.initRates, std::vector<int>{0});
}

TEST_F(WeaponComponentRuntimeTest, AReplacedComponentOnlyServesLaterObjects)
{
    RuntimeTrace& first = fireTrace;
    RuntimeTrace& second = otherFireTrace;
    file(new TracingFire(first));
    game::GenericFireArm* early = makePlainWeapon();
    file(new TracingFire(second));
    game::GenericFireArm* late = makePlainWeapon();
    ASSERT_NE(early, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(first.made, 1);
    EXPECT_EQ(second.made, 1);
    auto* lateFire = static_cast<FireRuntime*>(
        static_cast<game::IFireComp*>(late->getExtension(game::kIdFireComp, game::kIdFireComp)));
    ASSERT_NE(lateFire, nullptr);
    EXPECT_EQ(&lateFire->trace, &second);
    // The early weapon keeps the component it was made with, and that
    // component keeps its replaced template component alive.
    auto* earlyFire = static_cast<FireRuntime*>(
        static_cast<game::IFireComp*>(early->getExtension(game::kIdFireComp, game::kIdFireComp)));
    ASSERT_NE(earlyFire, nullptr);
    EXPECT_EQ(&earlyFire->trace, &first);
    EXPECT_EQ(earlyFire->getTemplate()->getRefCount(), 1);
}

} // namespace
