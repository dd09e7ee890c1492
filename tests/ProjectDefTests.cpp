// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectDef.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

// makeDefault gives track i input channel i and arms it; only the track names change with the
// count, so one eight-track project covers the other members.
TEST (ProjectDef, DefaultTracksAreNumberedFromOneWithTwoDigitsAtLeast)
{
    const auto eight = ProjectDef::makeDefault (8);
    EXPECT_EQ (eight.name, "NewProject");
    EXPECT_EQ (eight.sampleRate, 48000);
    EXPECT_EQ (eight.frameRate, "25");
    ASSERT_EQ (eight.tracks.size(), 8u);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (eight.tracks[(size_t) i].inputChannel, i);
        EXPECT_TRUE (eight.tracks[(size_t) i].armed);
    }

    EXPECT_EQ (eight.tracks[0].name, "Track 01");
    // The name uses the one-based number, zero-padded to two digits: index 9 is "Track 10", and
    // index 99 becomes "Track 100" with no padding and no cap at 99.
    EXPECT_EQ (ProjectDef::makeDefault (12).tracks[9].name, "Track 10");
    EXPECT_EQ (ProjectDef::makeDefault (100).tracks[99].name, "Track 100");
    // A count of zero or below gives an empty track list rather than failing.
    EXPECT_TRUE (ProjectDef::makeDefault (0).tracks.empty());
    EXPECT_TRUE (ProjectDef::makeDefault (-3).tracks.empty());
}

TEST (ProjectDef, SavedFileHasMembersInOrderWithCrLfAndNoByteOrderMark)
{
    TempFolder temp;
    ProjectDef project;
    project.name = juce::String::fromUTF8 ("Gig \xc3\xa9t\xc3\xa9"); // non-ASCII is escaped
    project.sampleRate = 96000;
    project.frameRate = "29.97";
    // The second track's empty name and channel -1 are written exactly as given, so saving does
    // not range-check tracks.
    project.tracks = { { "Kick In", 3, true }, { "", -1, false } };

    const auto file = temp.get().getChildFile ("gig.molvane");
    ASSERT_TRUE (project.saveToFile (file));
    // Only a save that succeeds points project.file at the destination.
    EXPECT_EQ (project.file, file);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    // Two-space indentation, CRLF between lines and no line break after the closing brace. With
    // this project's other members left at their defaults, timeReference and numberedFileNames do
    // not appear.
    const std::string expected =
        "{\r\n"
        "  \"name\": \"Gig \\u00e9t\\u00e9\",\r\n"
        "  \"sampleRate\": 96000,\r\n"
        "  \"frameRate\": \"29.97\",\r\n"
        "  \"tracks\": [\r\n"
        "    {\r\n"
        "      \"name\": \"Kick In\",\r\n"
        "      \"inputChannel\": 3,\r\n"
        "      \"armed\": true\r\n"
        "    },\r\n"
        "    {\r\n"
        "      \"name\": \"\",\r\n"
        "      \"inputChannel\": -1,\r\n"
        "      \"armed\": false\r\n"
        "    }\r\n"
        "  ]\r\n"
        "}";
    // The whole byte content is compared, so a leading byte order mark or a trailing newline would
    // fail here.
    EXPECT_EQ (bytes.toString().toStdString(), expected);

    ProjectDef empty;
    empty.tracks.clear();
    ASSERT_TRUE (empty.saveToFile (file));
    EXPECT_TRUE (file.loadFileAsString().contains ("\"tracks\": []"));
}

TEST (ProjectDef, RoundTripGivesAnEqualProject)
{
    TempFolder temp;
    // 130 tracks give three-digit names, and the title's slash and dash must survive escaping and
    // unescaping.
    auto project = ProjectDef::makeDefault (130);
    project.name = juce::String::fromUTF8 ("Festival / Sc\xc3\xa8ne \xe2\x80\x94 Main");
    project.tracks[5].armed = false;
    project.tracks[7].inputChannel = 1000;
    project.timeReference = ProjectDef::TimeReference::timeOfDay;
    project.numberedFileNames = true;

    const auto file = temp.get().getChildFile ("festival.molvane");
    ASSERT_TRUE (project.saveToFile (file));
    // Set away from their defaults, both members are written after tracks, in this order, and
    // numberedFileNames closes the object.
    EXPECT_TRUE (file.loadFileAsString().contains ("\"timeReference\": \"timeOfDay\",\r\n  \"numberedFileNames\": true\r\n}"));

    ProjectDef loaded;
    ASSERT_TRUE (loaded.loadFromFile (file));
    EXPECT_EQ (loaded, project);
    EXPECT_EQ (loaded.file, file);

    // The timecode's input is written with LTC alone.
    project.timeReference = ProjectDef::TimeReference::ltc;
    // ltcInput is written only while timeReference is ltc, directly after it.
    project.ltcInput = 12;
    ASSERT_TRUE (project.saveToFile (file));
    EXPECT_TRUE (file.loadFileAsString().contains ("\"timeReference\": \"ltc\",\r\n  \"ltcInput\": 12,\r\n"));
    ASSERT_TRUE (loaded.loadFromFile (file));
    EXPECT_EQ (loaded, project);
}

TEST (ProjectDef, ReadRulesForMissingAndMistypedMembers)
{
    struct Case
    {
        const char* json;
        juce::String name;
        int sampleRate;
        juce::String frameRate;
        std::vector<TrackDef> tracks;
        ProjectDef::TimeReference timeReference = ProjectDef::TimeReference::takeStart;
        // Cases that omit the last two members expect takeStart and input 0, the values a file
        // without them loads to.
        int ltcInput = 0;
    };

    constexpr auto timeOfDay = ProjectDef::TimeReference::timeOfDay;
    constexpr auto ltc = ProjectDef::TimeReference::ltc;

    // Mistyped values are coerced, not rejected: "96000" reads as 96000, 44100.9 truncates to
    // 44100, true reads as 1, and 12 or 30 become text. An empty frameRate falls back to "25".
    // Tracks that are not an array give none, and non-object entries become empty unarmed tracks
    // on channel 0. timeReference names match case-sensitively, and anything unknown gives
    // takeStart. A negative ltcInput gives 0, and ltcInput is ignored unless the reference is ltc.
    const Case cases[] = {
        { "{}", "", 0, "25", {} },
        { R"({"name": "A", "sampleRate": "96000", "frameRate": "24"})", "A", 96000, "24", {} },
        { R"({"name": 12, "sampleRate": 44100.9, "frameRate": ""})", "12", 44100, "25", {} },
        { R"({"sampleRate": true, "frameRate": 30})", "", 1, "30", {} },
        { R"({"tracks": {"name": "x"}})", "", 0, "25", {} },
        { R"({"tracks": [{"name": "Vox"}]})", "", 0, "25", { { "Vox", 0, false } } },
        { R"({"tracks": [3, "x", {"inputChannel": -4, "armed": true}]})", "", 0, "25", { { "", 0, false }, { "", 0, false }, { "", -4, true } } },
        { R"({"tracks": [{"name": "B", "inputChannel": 200, "armed": false, "extra": 1}], "other": 5})", "", 0, "25", { { "B", 200, false } } },
        { R"({"timeReference": "timeOfDay"})", "", 0, "25", {}, timeOfDay },
        { R"({"timeReference": "takeStart"})", "", 0, "25", {} },
        { R"({"timeReference": "TimeOfDay"})", "", 0, "25", {} },
        { R"({"timeReference": 1})", "", 0, "25", {} },
        { R"({"timeReference": "ltc", "ltcInput": 7})", "", 0, "25", {}, ltc, 7 },
        { R"({"timeReference": "ltc", "ltcInput": -3})", "", 0, "25", {}, ltc, 0 },
        { R"({"timeReference": "ltc"})", "", 0, "25", {}, ltc, 0 },
        { R"({"timeReference": "timeOfDay", "ltcInput": 7})", "", 0, "25", {}, timeOfDay, 0 },
    };

    TempFolder temp;
    const auto file = temp.get().getChildFile ("p.molvane");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        ASSERT_TRUE (file.replaceWithText (c.json));

        // Loading over a three-track default shows that a successful load replaces every member,
        // so members the file lacks take their defaults instead of keeping prior values.
        auto project = ProjectDef::makeDefault (3);
        ASSERT_TRUE (project.loadFromFile (file));
        EXPECT_EQ (project.name, c.name);
        EXPECT_EQ (project.sampleRate, c.sampleRate);
        EXPECT_EQ (project.frameRate, c.frameRate);
        EXPECT_EQ (project.tracks, c.tracks);
        EXPECT_TRUE (project.timeReference == c.timeReference);
        EXPECT_EQ (project.ltcInput, c.ltcInput);
        EXPECT_EQ (project.file, file);
    }
}

TEST (ProjectDef, TextThatIsNotAnObjectLeavesTheProjectUnchanged)
{
    TempFolder temp;
    const auto file = temp.get().getChildFile ("bad.molvane");

    // Empty text, an array, truncated JSON, a bare number, a bare string and non-JSON all fail
    // alike.
    for (const char* text : { "", "[1, 2]", "{\"name\": ", "42", "\"text\"", "not json" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (text));

        auto project = ProjectDef::makeDefault (2);
        // Comparing with a copy shows that a failed load changes no member, file included.
        const auto before = project;
        EXPECT_FALSE (project.loadFromFile (file));
        EXPECT_EQ (project, before);
    }

    auto project = ProjectDef::makeDefault (2);
    // A file that does not exist fails the same way.
    EXPECT_FALSE (project.loadFromFile (temp.get().getChildFile ("missing.molvane")));
    EXPECT_EQ (project, ProjectDef::makeDefault (2));
}

TEST (ProjectDef, FailedSaveChangesNothing)
{
    TempFolder temp;
    auto project = ProjectDef::makeDefault (1);
    // The parent folders do not exist and the save fails, so project.file keeps its empty default
    // instead of taking the failed path.
    EXPECT_FALSE (project.saveToFile (temp.get().getChildFile ("no/such/folder/p.molvane")));
    EXPECT_EQ (project.file, juce::File());
}
