/*
 * Checks how NimbProcessor reads and writes the per-user library file holding favourite preset
 * keys and an interface scale. The fixture points NimbLibraryPreferences at a fresh temporary
 * location before each test and restores the previous folder afterwards. A test writes the file's
 * text, constructs a processor (which reads it), and inspects interfaceScale and favouriteKeys, or
 * saves and constructs again.
 */
#include "plugin/NimbProcessor.h"
#include "state/NimbLibraryPreferences.h"
#include <gtest/gtest.h>

// The per-user library file, always in a private temporary folder here.

namespace
{
class NimbLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A temporary path that does not exist yet; write() creates the folders beneath it on
        // demand.
        base = juce::File::createTempFile ("nimb-library");
        NimbLibraryPreferences::setApplicationDataFolder (base);
    }
    void TearDown() override
    {
        NimbLibraryPreferences::setApplicationDataFolder (previous);
        base.deleteRecursively();
    }

    // The library file sits two folders below base.
    juce::File file() const { return base.getChildFile ("Veltra Audio/Nimb/Library.xml"); }

    void write (const juce::String& text) const
    {
        file().getParentDirectory().createDirectory();
        file().replaceWithText (text);
    }

    // Three parents up from the current library file gives back the data folder in use before this
    // test, read when the fixture is constructed.
    juce::File previous = NimbLibraryPreferences::file().getParentDirectory().getParentDirectory().getParentDirectory();
    juce::File base;
};
} // namespace

TEST_F (NimbLibrary, LocationIsUnderTheApplicationDataFolder)
{
    EXPECT_EQ (NimbLibraryPreferences::file(), file());
}

TEST_F (NimbLibrary, ScaleIsClampedOrDefaulted)
{
    struct Case { const char* document; float scale; };
    // Scale is clamped to 0.85…1.5, including the ±1e300 extremes; a missing value, NaN, the wrong
    // root or non-XML text gives 1.0.
    for (const auto& c : { Case { "<NimbLibrary scale=\"2.0\"/>", 1.5f }, Case { "<NimbLibrary scale=\"0.5\"/>", 0.85f },
                           Case { "<NimbLibrary/>", 1.0f }, Case { "<NimbLibrary scale=\"1.25\"/>", 1.25f },
                           Case { "<NimbLibrary scale=\"nan\"/>", 1.0f }, Case { "<Other scale=\"1.25\"/>", 1.0f },
                           Case { "not xml", 1.0f }, Case { "<NimbLibrary scale=\"1e300\"/>", 1.5f },
                           Case { "<NimbLibrary scale=\"-1e300\"/>", 0.85f } })
    {
        write (c.document);
        NimbProcessor p;
        EXPECT_EQ (p.interfaceScale().load(), c.scale) << c.document;
    }
}

TEST_F (NimbLibrary, LoadsTheFirstThousandDistinctKeys)
{
    juce::String items;
    // factory:3 appears twice but counts once, and the Other element yields one empty key. The
    // 1000-key limit is therefore filled by 998 user entries, and the last kept is 997.
    items << "<Item key=\"factory:3\"/><Item key=\"factory:3\"/><Other/>";
    for (int i = 0; i < 1500; ++i)
        items << "<Item key=\"user:/p/" << i << ".nimbpreset\"/>";
    write ("<NimbLibrary scale=\"1.0\">" + items + "</NimbLibrary>");
    NimbProcessor p;
    const auto keys = p.favouriteKeys();
    ASSERT_EQ (keys.size(), 1000);
    EXPECT_EQ (keys[0], "factory:3");
    EXPECT_EQ (keys[1], ""); // an element without a key still counts once
    EXPECT_EQ (keys[999], "user:/p/997.nimbpreset");
}

TEST_F (NimbLibrary, DeeplyNestedFileIsIgnored)
{
    write ("<NimbLibrary scale=\"1.25\">" + juce::String::repeatedString ("<a>", 120000)
           + juce::String::repeatedString ("</a>", 120000) + "</NimbLibrary>");
    // Kept under 1 MiB so the file is refused for its nesting depth, not its size.
    ASSERT_LT (file().getSize(), 1048576);
    NimbProcessor p;
    EXPECT_EQ (p.interfaceScale().load(), 1.0f);
}

TEST_F (NimbLibrary, OversizedFileIsIgnored)
{
    juce::String document ("<NimbLibrary scale=\"1.5\"><Item key=\"factory:1\"/></NimbLibrary>");
    // Padded with spaces to 1048577 bytes, one byte over 1 MiB.
    write (document + juce::String::repeatedString (" ", 1048577 - document.length()));
    ASSERT_EQ (file().getSize(), 1048577);
    NimbProcessor p;
    EXPECT_EQ (p.interfaceScale().load(), 1.0f);
    EXPECT_TRUE (p.favouriteKeys().isEmpty());
}

TEST_F (NimbLibrary, TogglingAndSavingRoundTrips)
{
    {
        NimbProcessor p;
        p.toggleFavourite ("factory:3");
        p.toggleFavourite ("user:/p/A.nimbpreset");
        // The third toggle removes factory:3 and the fourth adds it back, now after the user key,
        // which sets the saved order.
        p.toggleFavourite ("factory:3");
        p.toggleFavourite ("factory:3");
        EXPECT_TRUE (p.isFavourite ("factory:3"));
        // Keys are compared case-sensitively.
        EXPECT_FALSE (p.isFavourite ("Factory:3"));
        p.interfaceScale().store (1.25f);
        ASSERT_TRUE (p.saveLibraryPreferences().wasOk());
    }
    NimbProcessor q;
    EXPECT_EQ (q.favouriteKeys(), juce::StringArray ({ "user:/p/A.nimbpreset", "factory:3" }));
    EXPECT_EQ (q.interfaceScale().load(), 1.25f);
}

TEST_F (NimbLibrary, SaveFailuresSayWhatFailed)
{
    // A plain file at base blocks folder creation.
    base.replaceWithText ("a file where the folder should be");
    NimbProcessor p;
    p.toggleFavourite ("factory:1");
    EXPECT_EQ (p.saveLibraryPreferences().getErrorMessage(), "Could not create the Nimb preferences folder.");
    // A failed save still keeps the favourite in memory.
    EXPECT_TRUE (p.isFavourite ("factory:1"));
    base.deleteFile();

    // A non-empty folder occupies the file's own path, so the folder exists but the file cannot be
    // written.
    file().getChildFile ("occupied").create(); // a non-empty folder where the file should be
    EXPECT_EQ (p.saveLibraryPreferences().getErrorMessage(), "Could not save library preferences.");
}
