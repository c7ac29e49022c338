/*
 * Gives a test a freshly built hub before its body runs, over a clock the test moves by hand.
 * Clock, defaults and fakes belong to the fixture and not to the hub, so time, saved settings and
 * recorded calls carry over when makeHub() builds another hub in mid-test. hubPtr is declared
 * last, so the hub is destroyed before the members it refers to.
 */
#pragma once
// A hub on fakes and virtual time, as the app wires it but with nothing real behind it.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

class HubFixture : public ::testing::Test {
protected:
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    IslandGeometry geometryValue;
    int geometryReads = 0;
    int layouts = 0;
    Engine engine{fakes.neighbours, clock};
    std::unique_ptr<Hub> hubPtr;

    void SetUp() override { makeHub(); }

    void makeHub() {
        // Destroys the old hub first, so two hubs never exist side by side on one engine and
        // clock.
        hubPtr.reset();
        hubPtr = std::make_unique<Hub>(
            Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics, [this](const std::string&) {
                          ++geometryReads;
                          return geometryValue;
                      }});
        hubPtr->onLayout = [this] { ++layouts; };
    }
    Hub& hub() { return *hubPtr; }

    static IslandAlert alert(std::string title, double duration = 5.0) {
        return IslandAlert("bell", Color::white(), std::move(title), "", {}, duration);
    }
    std::string shownTitle() { return hub().alert() ? hub().alert()->title : std::string("(none)"); }
};

} // namespace testing_support
