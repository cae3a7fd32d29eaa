#pragma once
// The commander tools' world as a test fixture.

#include "CommanderWorld.h"

#include <gtest/gtest.h>

namespace commandertest {

class CommanderWorld : public ::testing::Test, public CommanderWorldBase {};

} // namespace commandertest
