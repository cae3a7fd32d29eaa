#pragma once
// A fixture over the template world (TemplateWorld.h): the program's world
// singletons and template modules, and a console that runs script lines
// against the real commands.

#include "TemplateWorld.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace templatetest {

class TemplateFixture : public ::testing::Test, public TemplateWorld {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // One line's answer.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }

    // Runs script text line by line; returns what the lines printed, each
    // answer followed by a line end.
    std::string run(const std::string& text)
    {
        std::string all;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string answer = line(text.substr(start, end - start));
            if (!answer.empty())
                all += answer + "\n";
            start = end + 1;
        }
        return all;
    }

    // The template's saved console lines.
    std::string save(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        if (!t)
            return "(missing)";
        auto* saveable = static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable));
        std::ostringstream out;
        EXPECT_TRUE(saveable && saveable->save(out));
        return out.str();
    }

    // An object of the named template, added to the parent when one is
    // given, placed at the absolute position and initialised.
    world::IObject* make(const std::string& name, world::IObject* parent, const math::Vec3& position)
    {
        world::IObject* o = templates->findTemplate(name)->createObject();
        if (parent)
            parent->addChild(o);
        o->setAbsolutePosition(position);
        o->initialize();
        return o;
    }

    // What the lines answered apart from the object and template addresses
    // that create lines print (16 hex digits on a line of their own).
    static std::string withoutAddresses(const std::string& answers)
    {
        std::string rest;
        std::size_t start = 0;
        while (start < answers.size()) {
            std::size_t end = answers.find('\n', start);
            if (end == std::string::npos)
                end = answers.size();
            const std::string one = answers.substr(start, end - start);
            const bool address = one.size() == 16 && one.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            if (!address)
                rest += one + "\n";
            start = end + 1;
        }
        return rest;
    }
};

} // namespace templatetest
