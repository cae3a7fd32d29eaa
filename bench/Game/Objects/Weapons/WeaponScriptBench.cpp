// Weapon property lines through the real commands: a generated script of
// 100,000 lines that fills a firearm template, its fire and its ammo
// component, run by the program's console with the world and game template
// modules registered. Beside it, in the same run, the console's own rate:
// the same number of lines of one stand-in property on a plain value.

#include "../PropertyBenchWorld.h"


#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;

class WeaponBenchWorld : public propertybench::PropertyBenchWorld {
public:
    void measure(benchmark::State& state, const std::string& script)
    {
        PropertyBenchWorld::measure(state, script, kLines);
    }
};

// The lines that make the firearm and its two components.
const char* const kWeaponBenchMake = "ObjectTemplate.create GenericFireArm bench_rifle\n"
                                     "ObjectTemplate.createComponent SingleFireComp\n"
                                     "ObjectTemplate.createComponent DefaultAmmoComp\n";

// kLines property lines on the active firearm and its fire and ammo
// components.
std::string weaponScript()
{
    std::string text;
    static const char* const forms[] = {
        "ObjectTemplate.velocity %d.5\n",
        "ObjectTemplate.delayToUse 0.%d\n",
        "ObjectTemplate.fire.roundsPerMinute %d\n",
        "ObjectTemplate.fire.fireLaunchDelay 0.%d\n",
        "ObjectTemplate.fire.projectileStartPosition 0/0.05/%d\n",
        "ObjectTemplate.fire.showWeaponAfterReloadDelay 0.%d\n",
        "ObjectTemplate.fire.fireInput PIFire\n",
        "ObjectTemplate.ammo.magSize %d\n",
        "ObjectTemplate.ammo.reloadTime 2.%d\n",
        "ObjectTemplate.ammo.changeMagAt 0.%d\n",
    };
    char buffer[128];
    for (int n = 0; n < kLines; ++n) {
        std::snprintf(buffer, sizeof(buffer), forms[n % 10], 1 + n % 997);
        text += buffer;
    }
    return text;
}

void BM_WeaponPropertyLines(benchmark::State& state)
{
    WeaponBenchWorld world;
    std::string output;
    world.console().execute(kWeaponBenchMake, output, false, false, false, false, true);
    world.measure(state, weaponScript());
}
BENCHMARK(BM_WeaponPropertyLines)->Unit(benchmark::kMillisecond);

void BM_ConsoleOwnLines(benchmark::State& state)
{
    WeaponBenchWorld world;
    world.measureConsoleOwnLines(state, kLines);
}
BENCHMARK(BM_ConsoleOwnLines)->Unit(benchmark::kMillisecond);

} // namespace
