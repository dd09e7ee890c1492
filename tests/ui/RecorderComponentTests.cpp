// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StatusText.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"
#include "ui/RecorderComponent.h"
#include "ui/TrackStrip.h"

#include <gtest/gtest.h>

namespace
{
juce::String labelText (juce::Component& screen, const juce::String& id)
{
    // Reads a label's current text by its component ID, so each test checks what the screen shows
    // rather than the session's own state.
    return child<juce::Label> (screen, id).getText();
}

juce::String buttonText (juce::Component& screen, const juce::String& id)
{
    // Reads a button's caption by its component ID; the tests use it to follow captions that
    // change, such as REC and STOP or METERS and TRACKS.
    return child<juce::Button> (screen, id).getButtonText();
}

/** A screen on a session on a device manager with no device open. */
struct Screen
{
    // Gives every screen a size when it is made, so its children have been laid out before a test
    // reads their bounds or text.
    Screen() { screen.setSize (960, 720); }

    // Declaration order matters: members are built in this order and destroyed in reverse, so the
    // device manager outlives the session that holds it and the session outlives the screen built
    // on it.
    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderComponent screen { session };
};
} // namespace

// At the sizes people use, every child is inside the window and none covers
// another; the state block grows with the window.
TEST (RecorderComponent, LayoutAtCommonSizes)
{
    // One screen serves all three sizes, so that the state block's height can be compared from one
    // size to the next.
    Screen s;
    int lastStateHeight = 0;

    // The sizes grow in both directions, so the state block must get strictly taller at each step.
    for (const auto& size : { juce::Point<int> (960, 720), juce::Point<int> (1280, 800), juce::Point<int> (1920, 1080) })
    {
        SCOPED_TRACE (size.toString());
        s.screen.setSize (size.x, size.y);
        const auto window = s.screen.getLocalBounds();
        juce::Array<juce::Component*> shown;

        // Only visible children with non-empty bounds count; hidden or zero-sized ones are left
        // out of the containment and overlap checks.
        for (auto* c : s.screen.getChildren())
            if (c->isVisible() && ! c->getBounds().isEmpty())
                shown.add (c);

        for (auto* c : shown)
        {
            // The whole rectangle must lie inside the window, not just touch it.
            EXPECT_TRUE (window.contains (c->getBounds())) << c->getComponentID();

            // Every pair is checked in both orders; a child is skipped only against itself, since
            // any rectangle intersects itself.
            for (auto* other : shown)
                EXPECT_TRUE (c == other || ! c->getBounds().intersects (other->getBounds())) << c->getComponentID() << " covers " << other->getComponentID();
        }

        const auto state = child (s.screen, "stateView").getBounds();
        // The first pass compares against zero, so it only requires a non-empty state block.
        EXPECT_GT (state.getHeight(), lastStateHeight);
        // The block must take at least a tenth of the window height: 72 pixels at 720, 80 at 800
        // and 108 at 1080.
        EXPECT_GE (state.getHeight(), size.y / 10);
        lastStateHeight = state.getHeight();
    }

    // No project, no device: eight strips, the viewport's width.
    s.screen.setSize (960, 720);
    auto& viewport = child<juce::Viewport> (s.screen, "viewport");
    auto& list = *viewport.getViewedComponent();
    EXPECT_EQ (list.getNumChildComponents(), 8);
    // The list is pinned at exactly 10 pixels narrower than its viewport.
    EXPECT_EQ (list.getWidth(), viewport.getWidth() - 10);
    // The state block's time shows hours, minutes and seconds only, unlike formatTime below, which
    // adds milliseconds.
    EXPECT_EQ (child<TakeStateView> (s.screen, "stateView").time(), "00:00:00");
    EXPECT_EQ (child<TakeStateView> (s.screen, "stateView").word(), "STOPPED");
}

TEST (RecorderComponent, NarrowWindowsNeverGiveNegativeSizes)
{
    // Sizes down to zero, far below any margin the layout uses; each size gets a fresh screen, so
    // no earlier layout carries over.
    for (const auto& size : { juce::Point<int> (300, 720), juce::Point<int> (20, 20), juce::Point<int> (0, 0) })
    {
        Screen s;
        s.screen.setSize (size.x, size.y);

        for (auto* c : s.screen.getChildren())
        {
            // Checked on every child, hidden ones included, since a negative size would break the
            // layout even when nothing draws it.
            EXPECT_GE (c->getWidth(), 0) << c->getComponentID();
            EXPECT_GE (c->getHeight(), 0) << c->getComponentID();
        }
    }
}

// At 128 tracks the rows turn compact, so that 64 of them show at 1920x1080,
// and the meter bridge's cards shrink until all 128 show at 1280x800.
TEST (RecorderComponent, AProjectOf128TracksFitsTheScreen)
{
    Screen s;
    auto project = ProjectDef::makeDefault (128);
    project.name = "Festival";
    s.session.loadProject (project);
    // Loading the project puts its name in the project label at once, with no layout or message
    // loop in between.
    EXPECT_EQ (labelText (s.screen, "projectLabel"), "Festival");

    auto& viewport = child<juce::Viewport> (s.screen, "viewport");
    auto& list = *viewport.getViewedComponent();
    // One strip per track, before any resize.
    EXPECT_EQ (list.getNumChildComponents(), 128);

    // The size is set after loading, so the row height read next is the compact one chosen for 128
    // tracks at 1080 pixels.
    s.screen.setSize (1920, 1080);
    const int rowHeight = list.getChildComponent (0)->getHeight();
    // Rows stack with no gaps: the list is exactly 128 row heights tall.
    EXPECT_EQ (list.getHeight(), 128 * rowHeight);
    // Integer division counts only rows that fit whole, and at least 64 of them must fit in the
    // viewport.
    EXPECT_GE (viewport.getHeight() / rowHeight, 64);

    // Few tracks keep full rows.
    auto few = ProjectDef::makeDefault (8);
    s.session.loadProject (few);
    // The list is read again through the viewport rather than through list, since loading a
    // project may rebuild what the viewport shows.
    EXPECT_GE (viewport.getViewedComponent()->getChildComponent (0)->getHeight(), TrackStrip::compactBelow);
    // The 128-track project goes back in for the view-switch checks below.
    s.session.loadProject (project);

    // The view switch shows the meters at the top, and the strips again at the top.
    s.screen.setSize (1280, 800);
    // Scrolled away from the top first, so the check after the switch proves the switch itself
    // resets the scroll.
    viewport.setViewPosition (0, 400);
    child<juce::Button> (s.screen, "viewButton").triggerClick();
    pump (20);
    // The caption names the view a click would go to next: TRACKS while the meters show, METERS
    // while the strips show.
    EXPECT_EQ (buttonText (s.screen, "viewButton"), "TRACKS");
    EXPECT_EQ (viewport.getViewedComponent()->getComponentID(), "allMetersPanel");
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (0, 0));
    // At 1280x800 the cards shrink enough that the whole bridge fits without scrolling.
    EXPECT_LE (viewport.getViewedComponent()->getHeight(), viewport.getHeight()) << "all 128 cards in view";

    // A smaller window scrolls the cards, which keep the least height.
    s.screen.setSize (960, 720);
    auto& bridge = *dynamic_cast<AllMetersPanel*> (viewport.getViewedComponent());
    EXPECT_EQ (bridge.getRowHeight(), AllMetersPanel::leastRowHeight);
    EXPECT_GT (bridge.getHeight(), viewport.getHeight());

    // Scrolled again, so that going back to the strips is also shown to reset to the top.
    viewport.setViewPosition (0, 300);
    child<juce::Button> (s.screen, "viewButton").triggerClick();
    pump (20);
    EXPECT_EQ (buttonText (s.screen, "viewButton"), "METERS");
    EXPECT_EQ (viewport.getViewedComponent()->getComponentID(), "trackList");
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (0, 0));
}

TEST (RecorderComponent, SplitButtonCyclesOnlyWhileStopped)
{
    // A temp output folder, since REC below really starts a take that writes to it.
    TempFolder temp;
    Screen s;
    s.session.setOutputDirectory (temp.get());
    auto& split = child<juce::Button> (s.screen, "splitButton");

    // Five clicks run 60, 90, 120, OFF and back to 60, so the cycle wraps after OFF.
    for (const auto* text : { "SPLIT 60", "SPLIT 90", "SPLIT 120", "SPLIT OFF", "SPLIT 60" })
    {
        split.triggerClick();
        pump (10);
        EXPECT_EQ (buttonText (s.screen, "splitButton"), text);
    }

    EXPECT_EQ (s.session.getSplitMinutes(), 60);

    // No armed track: REC starts without any check or box.
    child<juce::Button> (s.screen, "recButton").triggerClick();
    pump (10);
    ASSERT_TRUE (s.session.isRecording());
    EXPECT_EQ (buttonText (s.screen, "recButton"), "STOP");
    EXPECT_TRUE (child<TakeStateView> (s.screen, "stateView").word().startsWith ("REC")); // no device here: "REC: DEVICE LOST"

    // A click during a take changes neither the caption nor the session's value.
    split.triggerClick();
    pump (10);
    EXPECT_EQ (buttonText (s.screen, "splitButton"), "SPLIT 60");
    EXPECT_EQ (s.session.getSplitMinutes(), 60);

    // The session refuses the change itself, so no other control path can change the split length
    // during a take either.
    s.session.setSplitMinutes (90); // nor from elsewhere
    EXPECT_EQ (s.session.getSplitMinutes(), 60);

    // Both the caption and the state word return to their stopped forms once the take has been
    // finished and the loop has run.
    finishTake (s.session);
    pump (150);
    EXPECT_EQ (buttonText (s.screen, "recButton"), "REC");
    EXPECT_EQ (child<TakeStateView> (s.screen, "stateView").word(), "STOPPED");
}

TEST (RecorderComponent, ZoomLabelShowsTheSecondsOfWaveformVisible)
{
    Screen s;
    auto& slider = child<juce::Slider> (s.screen, "zoomSlider");
    EXPECT_EQ (labelText (s.screen, "zoomValueLabel"), "10s");

    // The label shows one decimal below ten seconds (1.0s, 8.0s) and whole seconds from ten up
    // (10s, 21s).
    const std::pair<double, const char*> cases[] = { { 8.0, "1.0s" }, { 1.0, "8.0s" }, { 0.25, "21s" } };

    for (const auto& [value, text] : cases)
    {
        // For example, 1.0 is not above 1.0, so the slider goes to 2.0 first and then back to 1.0,
        // which is then a real change.
        slider.setValue (value > 1.0 ? 1.0 : 2.0, juce::sendNotificationSync); // away first, so that the next value is a change
        slider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (labelText (s.screen, "zoomValueLabel"), text) << value;
    }

    // Worked number: 750 times 512 is 384000, and 384000 over 48000 is 8.0 seconds, which matches
    // the 8.0s shown for a value of 1.
    EXPECT_NEAR (s.screen.zoomToSeconds (1.0f), 750.0 * 512.0 / 48000.0, 1e-9);
}

TEST (RecorderComponent, TheOutputFolderIsOnTheDesktopAndMadeOnlyWhenRecording)
{
    // A temporary folder stands in for the home folder, so the desktop path resolves inside it and
    // nothing is made in the real home.
    TempFolder home;
    // Saved before the swap, so HOME can be put back once the screen is gone.
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);

    {
        // The inner scope destroys the screen and session before HOME is restored below.
        Screen s;
        // Resolved after the swap, and the next line confirms the desktop really landed inside the
        // temporary home.
        const auto expected = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Molvane Sessions");
        EXPECT_TRUE (expected.isAChildOf (home.get()));
        EXPECT_EQ (s.session.getOutputDirectory(), expected);
        // Making the screen and session does not create the folder; only starting a take does.
        EXPECT_FALSE (expected.exists());

        s.session.execute (RecorderCommand::start (screenSource));
        // Starting a take creates the whole folder path on the spot, with no loop pump needed.
        EXPECT_TRUE (expected.isDirectory());
        finishTake (s.session);
    }

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
}

TEST (RecorderComponent, SafetyStatusPriorities)
{
    using In = StatusText::SafetyInputs;
    // The colours the summary must return, as exact ARGB values compared with ==.
    const juce::Colour red (0xffff4444), amber (0xffffaa33), grey (0xff888888);
    constexpr juce::int64 twoTracks = 288000; // bytes a second at 48 kHz
    // 100 GiB, enough that free space never shows as low in the cases that use it.
    constexpr juce::int64 plenty = 100LL * 1024 * 1024 * 1024;

    struct Case
    {
        In in;
        const char* text;
        juce::Colour colour;
    };

    // Fields are filled by position and later ones default. As the cases show, the first two give
    // DROPS and DISK ERR counts, the third the buffer fill, the fourth and fifth free bytes and
    // bytes a second, then recording, segment and finishing seconds, with -1.0 meaning none.
    const Case cases[] = {
        { { 5, 1, 0.9f, 1000, twoTracks, true, 3 }, "DISK ERR 1", red },
        { { 5, 0, 0.9f, 1000, twoTracks, true, 3 }, "DROPS 5", red },
        { { 0, 0, 0.9f, 1000, twoTracks, false, 1, 12.34 }, "FINISHING 12.3 s", amber },
        { { 0, 0, 0.1f, plenty, twoTracks, false, 1, 0.0 }, "FINISHING 0.0 s", amber },
        { { 0, 2, 0.9f, 1000, twoTracks, false, 1, 3.0 }, "DISK ERR 2", red },
        { { 0, 0, 0.9f, 1000, twoTracks, true, 1, -1.0, { 3 } }, "NO INPUT 3", red },
        { { 7, 0, 0.0f, plenty, twoTracks, true, 1, -1.0, { 3 } }, "DROPS 7", red },
        { { 7, 4, 0.9f, 10, twoTracks, true, 3, -1.0, { 3 }, true, 2 }, "NO AUDIO", red },
        { { 0, 0, 0.9f, 10, twoTracks, true, 3, -1.0, {}, false, 2 }, "XRUNS 2", amber },
        { { 0, 0, 0.9f, 10, twoTracks, false, 1, 1.5, {}, false, 2 }, "FINISHING 1.5 s", amber },
        { { 7, 4, 0.9f, 10, twoTracks, true, 3, -1.0, { 3 }, true, 2, true, 1 }, "DEVICE LOST", red },
        { { 0, 0, 0.9f, 10, twoTracks, true, 3, -1.0, {}, false, 0, false, 2 }, "INTERRUPTED 2", amber },
        { { 0, 0, 0.9f, 10, twoTracks, false, 1, -1.0, {}, false, 2, false, 2 }, "INTERRUPTED 2", amber },
        { { 0, 0, 0.8f, 1000, twoTracks, true, 3 }, "BUFFER 80%", amber },
        { { 0, 0, 0.855f, plenty, twoTracks, false, 1 }, "BUFFER 86%", amber },
        { { 0, 0, 0.799f, 100000000, twoTracks, false, 1 }, "LOW DISK 5m", red },
        { { 0, 0, 0.0f, 1799 * twoTracks, twoTracks, false, 1 }, "LOW DISK 29m", red },
        { { 0, 0, 0.0f, 1800 * twoTracks, twoTracks, false, 1 }, "DISK 30m", amber },
        { { 0, 0, 0.0f, 3900 * twoTracks, twoTracks, true, 2 }, "DISK 1h 5m", amber },
        { { 0, 0, 0.0f, 7200 * twoTracks, twoTracks, false, 1 }, "OK", grey },
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 3 }, "SEG 3", grey },
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1 }, "OK", grey },
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, false, 3 }, "OK", grey },
        { { 0, 0, 0.0f, 0, twoTracks, true, 3 }, "OK", grey }, // free space unknown
        { { 0, 0, 0.0f, 1000, 0, true, 3 }, "OK", grey }, // nothing armed
        { { 0, 0, 0.0f, 28 * twoTracks + 100, twoTracks, true, 1 }, "LOW DISK 28s", red },
        { { 0, 0, 0.0f, 10, twoTracks, false, 1 }, "LOW DISK 0s", red },
        { { 5, 0, 0.9f, 1000, twoTracks, true, 3, -1.0, {}, false, 0, false, 0, true }, "DISK STALLED", red },
        { { 0, 3, 0.9f, 1000, twoTracks, true, 3, -1.0, {}, false, 0, false, 0, true }, "DISK ERR 3", red },
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 3, -1.0, {}, false, 0, false, 0, false, 4.24 }, "PRE-RECORD TO DISK 4.2 s", grey },
        { { 0, 0, 0.0f, 3900 * twoTracks, twoTracks, true, 1, -1.0, {}, false, 0, false, 0, false, 4.24 }, "DISK 1h 5m", amber },
        { { 0, 3, 0.0f, 3900 * twoTracks, twoTracks, true, 1, -1.0, {}, false, 0, false, 0, false, -1.0, {}, true }, "DISK ERR 3, WRITING AGAIN", amber },
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1, -1.0, { 2, 9 } }, "NO INPUT 2, 9", red },
        // An interruption that put no silence in is information, after everything else.
        { { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1, -1.0, {}, false, 0, false, 2, false, -1.0, {}, false, true }, "INTERRUPTED 2", grey },
        { { 0, 0, 0.0f, 3900 * twoTracks, twoTracks, true, 1, -1.0, {}, false, 3, false, 2, false, -1.0, {}, false, true }, "XRUNS 3", amber },
    };

    for (const auto& c : cases)
    {
        // summaryOf takes the first, most urgent condition; the OK cases show that an empty list
        // sums up as OK in grey.
        const auto [text, colour] = StatusText::summaryOf (StatusText::safetyConditions (c.in));
        EXPECT_EQ (text, c.text);
        EXPECT_EQ (colour, c.colour) << c.text;
    }

    // Behind the one slot, every condition that holds, the most urgent first.
    juce::StringArray held;

    for (const auto& [text, colour] : StatusText::safetyConditions ({ 7, 4, 0.9f, 10, twoTracks, true, 3, -1.0, { 3 }, true, 2, true, 1, true }))
        held.add (text);

    // The full order, from a lost device at the top to SEG at the bottom.
    EXPECT_EQ (held.joinIntoString (", "), "DEVICE LOST, NO AUDIO, DISK ERR 4, DISK STALLED, DROPS 7, NO INPUT 3, INTERRUPTED 1, XRUNS 2, BUFFER 90%, LOW DISK 0s, SEG 3");

    // The tracks that went over, after those without input; a long list ends in "+n".
    for (const auto& [tracks, text] : { std::pair { juce::Array<int> { 3, 17, 97 }, "NO INPUT 3, OVER 3, 17, 97" }, { { 1, 2, 3, 4, 5, 6 }, "NO INPUT 3, OVER 1, 2, 3, 4 +2" } })
    {
        In in { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1, -1.0, { 3 } };
        in.overTracks = tracks;
        juce::StringArray over;

        for (const auto& [condition, colour] : StatusText::safetyConditions (in))
            over.add (condition + (colour == red ? "" : " (not red)"));

        EXPECT_EQ (over.joinIntoString (", "), text);
    }
    // With nothing wrong the list is empty, not a single OK entry.
    EXPECT_TRUE (StatusText::safetyConditions ({ 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1 }).empty());

    // The output folder's drive not there: before everything but a lost
    // device, between takes (a take has made the folder somewhere by then).
    In driveGone { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, false, 1, -1.0, { 3 } };
    driveGone.outputDriveMissing = "/media/rec";
    // Between takes the missing drive outranks even a track without input.
    EXPECT_EQ (StatusText::summaryOf (StatusText::safetyConditions (driveGone)), std::pair (juce::String ("OUTPUT DRIVE MISSING"), red));
    driveGone.recording = true;
    // During a take the missing drive no longer heads the list, and the track without input comes
    // first.
    EXPECT_EQ (StatusText::summaryOf (StatusText::safetyConditions (driveGone)).first, "NO INPUT 3");

    // Several at once, the mirror's among them by urgency: a track without
    // input and one over (red), an xrun and the mirror's low disk (amber).
    In several { 0, 0, 0.0f, 10800 * twoTracks, twoTracks, true, 1, -1.0, { 5 }, false, 1 };
    several.overTracks = { 12 };
    auto conditions = StatusText::safetyConditions (several);
    // The mirror's inputs are kept apart from the main ones and are merged into an already built
    // list by addMirrorCondition.
    StatusText::MirrorInputs mirror;
    mirror.chosen = true;
    // 3600 seconds' worth of bytes gives 1h 0m, amber, which sorts after the xrun.
    mirror.freeBytes = 3600 * twoTracks;
    mirror.bytesPerSecond = twoTracks;
    StatusText::addMirrorCondition (conditions, mirror);
    juce::StringArray all;

    for (const auto& [condition, colour] : conditions)
        all.add (condition + (colour == red ? " (red)" : colour == amber ? " (amber)"
                                                                         : " (grey)"));

    EXPECT_EQ (all.joinIntoString (", "), "NO INPUT 5 (red), OVER 12 (red), XRUNS 1 (amber), MIRROR DISK 1h 0m (amber)");
    // At 600 seconds the mirror's entry turns LOW and moves to index 2, ahead of the xrun and
    // behind the two red track conditions.
    mirror.freeBytes = 600 * twoTracks;
    StatusText::addMirrorCondition (conditions, mirror);
    EXPECT_EQ (conditions[2].first, "MIRROR LOW DISK 10m");
}

TEST (RecorderComponent, TimeBytesAndRemainingTimeFormats)
{
    // Seconds are cut, not rounded: 59.9996 shows 59.999, and hours are not capped, so 2200000.25
    // seconds is 611 hours, 6 minutes and 40.25 seconds.
    const std::pair<double, const char*> times[] = {
        { 0.0, "00:00:00.000" },
        { 59.9996, "00:00:59.999" },
        { 3723.5, "01:02:03.500" },
        { 360000.0, "100:00:00.000" },
        { 2200000.25, "611:06:40.250" },
    };

    for (const auto& [seconds, text] : times)
    {
        juce::String out;
        // The time is written into an out parameter rather than returned.
        StatusText::formatTime (seconds, out);
        EXPECT_EQ (out, text) << seconds;
    }

    // Below 1048576 bytes the size is in KB, cut down (1048575 over 1024 is 1023.999, shown as
    // 1023); from there it is in MB, with no larger unit, so 5 GiB is 5120 MB.
    EXPECT_EQ (StatusText::formatBytes (0), "0 KB");
    EXPECT_EQ (StatusText::formatBytes (1048575), "1023 KB");
    EXPECT_EQ (StatusText::formatBytes (1048576), "1 MB");
    EXPECT_EQ (StatusText::formatBytes (5368709120LL), "5120 MB");

    // A negative time gives an empty string; seconds are cut, so 59.9 shows 59s, and from one hour
    // the minutes are always shown, even when zero.
    EXPECT_EQ (StatusText::formatRemainingTime (-1.0), "");
    EXPECT_EQ (StatusText::formatRemainingTime (0.4), "0s");
    EXPECT_EQ (StatusText::formatRemainingTime (59.9), "59s");
    EXPECT_EQ (StatusText::formatRemainingTime (60.0), "1m");
    EXPECT_EQ (StatusText::formatRemainingTime (3600.0), "1h 0m");
}

namespace
{
/** A screen on two armed tracks with its takes in a temp folder. */
struct TakeScreen : Screen
{
    TakeScreen()
    {
        // Two tracks, which the tests below count on: one take writes two files, and strips 0 and
        // 1 exist.
        session.loadProject (ProjectDef::makeDefault (2));
        // temp is already built when the constructor body runs, since members are constructed
        // before it.
        session.setOutputDirectory (temp.get());
    }

    // Looks up a button by component ID on this screen.
    juce::Button& button (const juce::String& id) { return child<juce::Button> (screen, id); }

    TempFolder temp;
};
} // namespace

TEST (RecorderComponent, ADoubleClickOnRecStartsOneTakeThatKeepsRunning)
{
    TakeScreen s;
    // The second click comes before STOP has shown for half a second, so it starts nothing and
    // stops nothing.
    s.button ("recButton").triggerClick();
    s.button ("recButton").triggerClick();
    pump (100);
    EXPECT_TRUE (s.session.isRecording());
    EXPECT_EQ (buttonText (s.screen, "recButton"), "STOP");

    // A click once STOP has shown for half a second stops; a second one at
    // once starts nothing.
    pump (450);
    s.button ("recButton").triggerClick();
    s.button ("recButton").triggerClick();
    pump (100);
    EXPECT_FALSE (s.session.isRecording());
    finishTake (s.session);
    // One file per armed track, so both double clicks together made exactly one take.
    EXPECT_EQ (s.temp.wavFiles().size(), 2);

    // Remote commands are not held back.
    s.session.execute (RecorderCommand::start (screenSource));
    s.session.execute (RecorderCommand::stop (screenSource));
    EXPECT_FALSE (s.session.isRecording());
    finishTake (s.session);
}

TEST (RecorderComponent, MarkAndTheMKeyDropMarkersDuringATake)
{
    TakeScreen s;
    // The key is handled even with no take, but no marker is dropped; a notice explains why
    // instead.
    EXPECT_TRUE (s.screen.keyPressed (juce::KeyPress ('m')));
    EXPECT_TRUE (s.session.getMarkers().empty());
    EXPECT_EQ (labelText (s.screen, "noticeLabel"), "No take is running: markers mark a take");

    s.session.execute (RecorderCommand::start (screenSource));
    s.button ("markButton").triggerClick();
    pump (50);
    // Shift+M marks as well, while Ctrl+M and Return are not handled.
    EXPECT_TRUE (s.screen.keyPressed (juce::KeyPress ('M', juce::ModifierKeys::shiftModifier, 'M')));
    EXPECT_FALSE (s.screen.keyPressed (juce::KeyPress ('m', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (s.screen.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // One marker from the button and one from Shift+M.
    ASSERT_EQ (s.session.getMarkers().size(), 2u);
    EXPECT_EQ (buttonText (s.screen, "markButton"), "MARK 2");
    // No audio has been fed, so the marker sits at the very start of the take.
    EXPECT_EQ (labelText (s.screen, "noticeLabel"), "Marker 2 at 00:00:00.000");

    // Locked, the screen still marks: a marker ends nothing.
    s.session.execute (RecorderCommand::lock (screenSource, true));
    s.screen.keyPressed (juce::KeyPress ('m'));
    EXPECT_EQ (s.session.getMarkers().size(), 3u);
    s.session.execute (RecorderCommand::lock (screenSource, false));
    finishTake (s.session);

    s.session.execute (RecorderCommand::start (screenSource));
    // A new take starts its marker count over, so the caption loses its number.
    EXPECT_EQ (buttonText (s.screen, "markButton"), "MARK");
    finishTake (s.session);
}

TEST (RecorderComponent, APhonePageWithoutItsPortIsToldOnceAndThePhoneButtonTurnsRed)
{
    Screen s;
    EXPECT_EQ (labelText (s.screen, "noticeLabel"), "");
    // A page that could not get its port sets the notice and turns the phone button's caption red.
    s.session.setPhonePage (RecorderSession::PhonePage::portTaken);
    EXPECT_EQ (labelText (s.screen, "noticeLabel"), "The phone page could not use port 8081: the recorder works without it (PHONE to choose another port).");
    EXPECT_EQ (child<juce::TextButton> (s.screen, "phoneButton").findColour (juce::TextButton::textColourOffId), StatusText::red);

    // Once serving, the caption colour is no longer red.
    s.session.setPhonePage (RecorderSession::PhonePage::serving);
    EXPECT_NE (child<juce::TextButton> (s.screen, "phoneButton").findColour (juce::TextButton::textColourOffId), StatusText::red);
}

TEST (RecorderComponent, ALockedScreenStopsNoTakeAndChangesNoArming)
{
    TakeScreen s;
    s.button ("lockButton").triggerClick();
    pump (20);
    EXPECT_TRUE (s.session.isLocked());
    EXPECT_EQ (buttonText (s.screen, "lockButton"), "LOCKED");

    // REC still starts; STOP, the arm buttons and "< EDIT" do nothing but say why.
    s.button ("recButton").triggerClick();
    // Well past the half second, so the STOP click below is refused only because the screen is
    // locked.
    pump (600);
    ASSERT_TRUE (s.session.isRecording());
    bool leftTheScreen = false;
    // Set after the take starts, so any later call would show that EDIT left the screen despite
    // the lock.
    s.screen.onBackToEditor = [&]
    { leftTheScreen = true; };

    for (const auto* id : { "recButton", "disarmAllButton", "editButton" })
    {
        s.button (id).triggerClick();
        pump (20);
        EXPECT_TRUE (s.session.isRecording()) << id;
        // Each refused click leaves a notice that starts with LOCKED.
        EXPECT_TRUE (labelText (s.screen, "noticeLabel").startsWith ("LOCKED")) << id;
    }

    EXPECT_TRUE (s.session.getEngine().isArmed (0) && s.session.getEngine().isArmed (1));
    EXPECT_FALSE (leftTheScreen);
    // No modal dialog was opened to ask about any of the refused actions.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // A press on a strip's arm pad changes nothing either.
    auto& strip = *child<juce::Viewport> (s.screen, "viewport").getViewedComponent()->getChildComponent (0);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The press is sent straight to the strip's mouseDown, at 5,30 in strip coordinates, with one
    // click and no modifiers.
    strip.mouseDown (juce::MouseEvent (source, { 5.0f, 30.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip, juce::Time::getCurrentTime(), { 5.0f, 30.0f }, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (s.session.getEngine().isArmed (0));

    // A remote control still stops; unlocked, the screen stops too.
    s.session.execute (RecorderCommand::stop (RecorderCommand::Source::osc));
    EXPECT_FALSE (s.session.isRecording());
    finishTake (s.session);
    // Unlocked and disarmed in the same pump; the disarm click takes effect once the lock is off.
    s.button ("lockButton").triggerClick();
    s.button ("disarmAllButton").triggerClick();
    pump (20);
    EXPECT_EQ (buttonText (s.screen, "lockButton"), "LOCK");
    EXPECT_FALSE (s.session.getEngine().isArmed (0));
}

// A track that went over carries a red OVER mark on its strip and its card
// until a click on the mark clears it; CLEAR OVERS clears every one.
TEST (RecorderComponent, AnOverMarksItsStripAndCardUntilClearedByAClick)
{
    TakeScreen s;
    // Starting the fake device tells the engine its rate, block size and channel count before any
    // audio is fed.
    FakeAudioDevice device (48000.0, 512, 2);
    s.session.getEngine().audioDeviceAboutToStart (&device);
    // Only the first 10 frames are at full scale, which gives each of the two tracks one over, as
    // the later counts show.
    EngineFeeder (s.session.getEngine(), 2, 512, [] (int, juce::int64 frame)
                  { return frame < 10 ? 1.0f : 0.0f; })
        .feed (512);
    pump (100);

    const juce::Colour mark (0xffff1a1a);
    // Counts pixels of exactly the mark's colour inside an area of a fresh snapshot of the
    // component.
    const auto redPixels = [&mark] (juce::Component& c, juce::Rectangle<int> area)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == mark ? 1 : 0;

        return n;
    };

    auto& viewport = child<juce::Viewport> (s.screen, "viewport");
    auto& first = *viewport.getViewedComponent()->getChildComponent (0);
    auto& second = *viewport.getViewedComponent()->getChildComponent (1);
    // The strip's left column, where the name and the mark are drawn.
    const juce::Rectangle<int> info { 0, 0, TrackStrip::infoWidth, first.getHeight() };
    EXPECT_GT (redPixels (first, info), 100);
    EXPECT_GT (redPixels (second, info), 100);

    // A click on the first strip's mark (at the right of its name) clears it alone.
    const juce::Point<float> onMark ((float) TrackStrip::infoWidth - 20.0f, (float) first.getHeight() / 2.0f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    first.mouseDown (juce::MouseEvent (source, onMark, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &first, &first, juce::Time::getCurrentTime(), onMark, juce::Time::getCurrentTime(), 1, false));
    pump (100);
    // Only track 0's over count drops to zero; track 1 keeps its one.
    EXPECT_EQ (s.session.getEngine().oversOf (0), 0);
    EXPECT_EQ (s.session.getEngine().oversOf (1), 1);
    EXPECT_EQ (redPixels (first, info), 0);
    EXPECT_GT (redPixels (second, info), 100);

    // The meter bridge's cards carry it too; CLEAR OVERS clears them all.
    s.button ("viewButton").triggerClick();
    pump (100);
    auto& bridge = *dynamic_cast<AllMetersPanel*> (viewport.getViewedComponent());
    // The top 30 pixels across the whole bridge, where the cards carry the mark.
    const juce::Rectangle<int> headers { 0, 0, bridge.getWidth(), 30 };
    EXPECT_GT (redPixels (bridge, headers), 100);
    // One click clears the overs of every track and the marks on every card.
    s.button ("clearOversButton").triggerClick();
    pump (100);
    EXPECT_EQ (s.session.getEngine().oversOf (1), 0);
    EXPECT_EQ (redPixels (bridge, headers), 0);
}

TEST (RecorderComponent, TheLastTakesWriteErrorsStayAfterStop)
{
    TakeScreen s;
    // A file where the folder should be: no file of the take can be made.
    const auto blocker = s.temp.get().getChildFile ("blocker");
    ASSERT_TRUE (blocker.create().wasOk());
    s.session.setOutputDirectory (blocker.getChildFile ("takes"));

    s.session.execute (RecorderCommand::start (screenSource));
    pump (300);
    finishTake (s.session);
    pump (300);
    EXPECT_EQ (child<TakeStateView> (s.screen, "stateView").word(), "STOPPED");
    // The conditions view still shows the take's disk errors after the state word has gone back to
    // STOPPED.
    const auto conditions = child<ConditionsView> (s.screen, "conditionsView").text();
    EXPECT_TRUE (conditions.startsWith ("DISK ERR ")) << conditions;
    EXPECT_TRUE (labelText (s.screen, "outputLabel").endsWith ("/blocker/takes")) << labelText (s.screen, "outputLabel"); // cut in the middle to fit
}

// After STOP the notice says what was written where, and OPEN FOLDER hands
// the folder to the desktop's file manager as one argument: a path with shell
// characters in it runs nothing.
TEST (RecorderComponent, AfterATakeTheNoticeSaysWhatWasWrittenWhereAndOpensTheFolder)
{
    TempFolder tools;
    const auto called = tools.get().getChildFile ("called");
    const auto opener = tools.get().getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + called.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // Put in front of PATH so this script is found before any real opener.
    setenv ("PATH", (tools.get().getFullPathName() + ":" + path).toRawUTF8(), 1);

    TakeScreen s;
    // A folder name with shell syntax in it: if it were ever run through a shell, touch would make
    // a file named pwned.
    const auto folder = s.temp.get().getChildFile ("Gig $(touch pwned); echo");
    s.session.setOutputDirectory (folder);
    FakeAudioDevice device (48000.0, 512, 2);
    s.session.getEngine().audioDeviceAboutToStart (&device);
    s.button ("recButton").triggerClick();
    pump (50);
    EngineFeeder (s.session.getEngine(), 2, 512, [] (int, juce::int64)
                  { return 0.25f; })
        .feed (48000);
    finishTake (s.session);
    pump (300);

    const auto notice = labelText (s.screen, "noticeLabel");
    // The notice begins with the take's name and its file count: two, one per armed track.
    EXPECT_TRUE (notice.startsWith (s.session.picture()->take + ": 2 files, ")) << notice;
    EXPECT_TRUE (notice.endsWith (" in " + folder.getFullPathName())) << notice;
    ASSERT_TRUE (s.button ("openFolderButton").isVisible());

    s.button ("openFolderButton").triggerClick();
    // Waits until the script has written its file, and reports the notice if that never happens.
    EXPECT_TRUE (pumpUntil ([&]
                            { return called.existsAsFile(); },
                            5000))
        << labelText (s.screen, "noticeLabel");
    // Exactly one line holding the full path, so the folder arrived whole as a single argument.
    EXPECT_EQ (called.loadFileAsString(), folder.getFullPathName() + "\n");
    // Checked both in the working directory and inside the folder, the two places a run touch
    // could have made it.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (folder.getChildFile ("pwned").exists());

    // The next take takes the button away.
    s.session.execute (RecorderCommand::start (screenSource));
    pump (50);
    // Starting the next take hides OPEN FOLDER again.
    EXPECT_FALSE (s.button ("openFolderButton").isVisible());
    finishTake (s.session);
    setenv ("PATH", path.toRawUTF8(), 1);
}

// Levels no block refreshed lately are not the input's: within half a second
// the strip's meter drops and is crossed out with the reason, the bridge's
// too; the next block brings them back.
TEST (RecorderComponent, MetersThatHearNothingAreCrossedOutUntilAudioReturns)
{
    TakeScreen s;
    FakeAudioDevice device (48000.0, 512, 2);
    s.session.getEngine().audioDeviceAboutToStart (&device);
    EngineFeeder feeder (s.session.getEngine(), 2, 512, [] (int, juce::int64)
                         { return 0.5f; });
    auto& viewport = child<juce::Viewport> (s.screen, "viewport");
    auto& strip = *viewport.getViewedComponent()->getChildComponent (0);

    // Counts the pixels in an area of a fresh snapshot for which the given test holds.
    const auto count = [] (juce::Component& c, juce::Rectangle<int> area, std::function<bool (juce::Colour)> wanted)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += wanted (image.getPixelAt (x, y)) ? 1 : 0;

        return n;
    };
    // The meter runs right of the info column, 300 pixels wide and one meter height tall.
    const juce::Rectangle<int> meter { TrackStrip::infoWidth, 0, 300, TrackStrip::meterHeight };
    const auto green = [] (juce::Colour c)
    { return c == juce::Colour (0xff22bb44); };
    // A dark neutral grey, kept above 0x18 and below 0x40 in equal channels.
    const auto hatch = [] (juce::Colour c)
    { return c.getRed() > 0x18 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() < 0x40; };

    // Feeds 480 frames for each 10 ms pumped, which is 10 ms of audio at 48000 Hz, so audio
    // arrives at the device's own pace.
    const auto feedFor = [&] (int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            feeder.feed (480);
            pump (10);
        }
    };

    // The meter's grid is grey too: what counts is the hatching on top.
    feedFor (300);
    EXPECT_GT (count (strip, meter, green), 500);
    // The grid's grey while audio is live, the baseline that the hatching is measured against.
    const int liveGrey = count (strip, meter, hatch);

    // No feeding for longer than the engine's live-levels window, so the levels count as stale.
    pump ((int) RecorderEngine::liveLevelsMs + 150);
    EXPECT_EQ (count (strip, meter, green), 0);
    // At least 100 grey pixels more than the grid alone shows means the meter is crossed out.
    EXPECT_GT (count (strip, meter, hatch), liveGrey + 100);

    s.button ("viewButton").triggerClick();
    pump (100);
    auto& bridge = *viewport.getViewedComponent();
    // An area inside the first card's well, below the 30-pixel header band.
    const juce::Rectangle<int> firstWell { 16, 30, 40, 60 };
    const int deadBridgeGrey = count (bridge, firstWell, hatch);

    feedFor (300);
    // Feeding again removes at least 50 hatched pixels from the well.
    EXPECT_LT (count (bridge, firstWell, hatch), deadBridgeGrey - 50);
    s.button ("viewButton").triggerClick();
    pump (100);
    EXPECT_GT (count (strip, meter, green), 500);
    // Exactly the live baseline again, so none of the hatching stays behind.
    EXPECT_EQ (count (strip, meter, hatch), liveGrey);
}

// Each state has a look of its own, told apart by its colours alone, and a
// recording screen scaled to a quarter still shows a red block of its own.
TEST (RecorderComponent, TheStateBlockLooksDifferentInEveryStateAndReadsAtAQuarterSize)
{
    // The fraction of all pixels in the image for which the test holds.
    const auto share = [] (const juce::Image& image, std::function<bool (juce::Colour)> wanted)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += wanted (image.getPixelAt (x, y)) ? 1 : 0;

        return (float) n / (float) (image.getWidth() * image.getHeight());
    };
    const auto red = [] (juce::Colour c)
    { return c.getRed() > 180 && c.getGreen() < 60 && c.getBlue() < 60; };
    const auto yellow = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() > 170 && c.getBlue() < 80; };
    const auto amber = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 170 && c.getBlue() < 60; };
    const auto dark = [] (juce::Colour c)
    { return c.getRed() < 0x30 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue(); };

    using T = SessionSnapshot::Transport;
    struct Case
    {
        T transport;
        bool deviceLost;
        const char* word;
        std::function<bool (juce::Colour)> field;
    };

    // For each state, the colour expected to fill the block.
    for (const auto& c : { Case { T::recording, false, "REC", red }, Case { T::recording, true, "REC: DEVICE LOST", yellow }, Case { T::finishing, false, "FINISHING 2.5 s", amber }, Case { T::stopped, false, "STOPPED", dark } })
    {
        SCOPED_TRACE (c.word);
        SessionSnapshot picture;
        picture.transport = c.transport;
        picture.safety.deviceLost = c.deviceLost;
        // Set in every case, but shown only while finishing.
        picture.safety.finishingSeconds = 2.5;
        // 3725.5 seconds is 1 hour, 2 minutes and 5.5 seconds; the block drops the fraction.
        picture.seconds = 3725.5;
        TakeStateView view;
        view.setSize (264, 80);
        view.show (picture);
        EXPECT_EQ (view.word(), c.word);
        EXPECT_EQ (view.time(), "01:02:05");
        const auto image = view.createComponentSnapshot (view.getLocalBounds());
        // More than a tenth of the block must be in the state's own colour.
        EXPECT_GT (share (image, c.field), 0.1f);

        const bool recordingWell = c.transport == T::recording && ! c.deviceLost;
        // The recording look is checked for yellow, since it is the one allowed to be red.
        EXPECT_LT (share (image, recordingWell ? yellow : red), 0.02f) << "only a take that records is red";
    }

    TakeScreen s;
    s.screen.setSize (1280, 800);
    FakeAudioDevice device (48000.0, 512, 2);
    s.session.getEngine().audioDeviceAboutToStart (&device);
    EngineFeeder feeder (s.session.getEngine(), 2, 512);
    const auto quarter = [&s]
    { return s.screen.createComponentSnapshot (s.screen.getLocalBounds()).rescaled (320, 200, juce::Graphics::mediumResamplingQuality); };
    // Red the stopped screen already shows, taken as the baseline so only the state block's red is
    // counted.
    const auto stoppedRed = share (quarter(), red);
    s.session.execute (RecorderCommand::start (screenSource));
    // 4800 frames, a tenth of a second at 48000 Hz.
    feeder.feed (4800);
    pump (150);
    // The rise in red's share times the 64000 pixels gives the extra red pixels, which must be
    // over 1000.
    EXPECT_GT ((share (quarter(), red) - stoppedRed) * 320 * 200, 1000.0f) << "no red block at a quarter size";
    finishTake (s.session);
}
