// Typed reads through the preferences interface, on both implementations.
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "base/ValueFormatter.h"
#include "linux/FilePreferences.h"
#include "sim/MemoryPreferences.h"

namespace kivrel {
namespace {

// Runs the same tests on the in-memory and the file-backed preferences, so both must follow one
// contract. The typed fixture holds a factory, each test makes its Preferences from it, writes
// values, synchronises and reads them back. A typed read reports through its valid flag whether
// the stored type fits, and yields false or 0 when it doesn't. The last test stands apart: it lets
// two MemoryPreferences share one store to show when writes become visible to the other side.
constexpr char kDomain[] = "org.kivrel.Test";

struct MemoryFactory {
    std::unique_ptr<Preferences> make() { return std::make_unique<MemoryPreferences>(); }
};
// The folder belongs to the factory, and so to the fixture, which outlives the preferences made
// inside a test body.
struct FileFactory {
    test::TempFolder folder;
    std::unique_ptr<Preferences> make() {
        return std::make_unique<FilePreferences>(folder / "kivrel", [](const std::string&) {});
    }
};

template <typename Factory>
class PreferencesTest : public ::testing::Test {
protected:
    Factory factory;
};
using Implementations = ::testing::Types<MemoryFactory, FileFactory>;
// The type list needs its own alias: the comma inside Types<...> would otherwise split the macro's
// arguments.
TYPED_TEST_SUITE(PreferencesTest, Implementations);

// An integer is never read as a boolean, nor the reverse, and strings are not parsed. A real is
// accepted as an integer and cut towards zero: 2.75 gives 2.
struct TypedRead {
    const char* name;
    Value value;
    bool validBoolean;
    bool boolean;
    bool validInteger;
    std::int32_t integer;
};

// clang-format off
const TypedRead kTypedReads[] = {
    {"true", Value::boolean(true), true, true, false, 0},
    {"false", Value::boolean(false), true, false, false, 0},
    {"integer", Value::integer(0x1800), false, false, true, 0x1800},
    {"negative integer", Value::integer(-7), false, false, true, -7},
    {"integer 1 is not a boolean", Value::integer(1), false, false, true, 1},
    {"real truncates", Value::real(2.75), false, false, true, 2},
    {"string is not a number", Value::string("6144"), false, false, false, 0},
    {"string YES is not a boolean", Value::string("YES"), false, false, false, 0},
    {"data", Value::data({1, 2}), false, false, false, 0},
    {"dictionary", Value::dictionary({{"keycode", Value::string("12")}}), false, false, false, 0},
};
// clang-format on

TYPED_TEST(PreferencesTest, TypedReadsTellTypesApart) {
    auto prefs = this->factory.make();
    for (const TypedRead& c : kTypedReads) {
        SCOPED_TRACE(c.name);
        // The rows share one key, so each write also replaces a value of another type.
        prefs->setValue("key", c.value, kDomain);
        ASSERT_TRUE(prefs->synchronize(kDomain));
        // Starts as the opposite of the expected answer, so a getter that leaves the flag
        // untouched fails the test.
        bool valid = !c.validBoolean;
        EXPECT_EQ(prefs->getBoolean("key", kDomain, &valid), c.boolean);
        EXPECT_EQ(valid, c.validBoolean);
        valid = !c.validInteger;
        EXPECT_EQ(prefs->getInteger("key", kDomain, &valid), c.integer);
        EXPECT_EQ(valid, c.validInteger);
        // Typed reads don't convert what is stored: the real is still 2.75 after being read as 2.
        EXPECT_EQ(prefs->copyValue("key", kDomain), c.value);
    }
}

TYPED_TEST(PreferencesTest, AbsentKeyIsInvalidAndRemovalForgets) {
    auto prefs = this->factory.make();
    bool valid = true;
    EXPECT_FALSE(prefs->getBoolean("missing", kDomain, &valid));
    EXPECT_FALSE(valid);
    valid = true;
    EXPECT_EQ(prefs->getInteger("missing", kDomain, &valid), 0);
    EXPECT_FALSE(valid);

    prefs->setValue("gone", Value::integer(3), kDomain);
    // Puts the key into the store first; otherwise the removal would only cancel a pending write.
    prefs->synchronize(kDomain);
    prefs->removeValue("gone", kDomain);
    prefs->synchronize(kDomain);
    EXPECT_FALSE(prefs->copyValue("gone", kDomain));
}

TYPED_TEST(PreferencesTest, ReplacingTheDomainRemovesMissingKeys) {
    auto prefs = this->factory.make();
    prefs->setValue("a", Value::integer(1), kDomain);
    prefs->setValue("b", Value::integer(2), kDomain);
    prefs->synchronize(kDomain);
    // Replaces the domain as a whole: a is not in the new dictionary and disappears, b changes
    // from 2 to 20, and c is added.
    prefs->setDomain(kDomain, {{"b", Value::integer(20)}, {"c", Value::string("x")}});
    prefs->synchronize(kDomain);
    Value::Dictionary expected{{"b", Value::integer(20)}, {"c", Value::string("x")}};
    EXPECT_EQ(prefs->copyDomain(kDomain), expected);
}

TEST(MemoryPreferences, ProcessesSharingAStoreSeeWritesAfterSynchronising) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    MemoryPreferences pane(store), agent(store);
    agent.setValue("a", Value::integer(1), kDomain);
    pane.setValue("b", Value::integer(2), kDomain);
    EXPECT_FALSE(pane.copyValue("a", kDomain));  // not yet synchronised
    agent.synchronize(kDomain);
    // Publishes b and picks up a, which the agent has just stored.
    pane.synchronize(kDomain);
    // The agent synchronised before b was in the store, so it needs a second round to see it.
    agent.synchronize(kDomain);
    EXPECT_EQ(agent.copyValue("b", kDomain), Value::integer(2));
    EXPECT_EQ(pane.copyValue("a", kDomain), Value::integer(1));
}

}  // namespace
}  // namespace kivrel
