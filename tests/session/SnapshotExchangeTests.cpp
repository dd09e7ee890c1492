// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The hand-over of the session's picture from the message thread to the
// network threads, hammered from several readers at once.
#include "session/SnapshotExchange.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
/** Whole only if every element equals the serial: a torn read shows. */
struct Picture
{
    juce::int64 serial = 0;
    std::vector<juce::int64> copies = std::vector<juce::int64> (64, 0);
    juce::String text = "0";
};
} // namespace

TEST (SnapshotExchange, ReadersAlwaysSeeAWholeAndNeverOlderPictureWhileTheWriterGoesOn)
{
    SnapshotExchange<Picture, 4> exchange;
    std::atomic<bool> writing { true };
    std::atomic<int> tornReads { 0 }, backwards { 0 }, reads { 0 };

    std::vector<std::thread> readers;

    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back ([&, r]
                              {
                                  juce::int64 last = 0;

                                  while (writing.load())
                                  {
                                      const auto picture = exchange.read();

                                      for (auto copy : picture->copies)
                                          if (copy != picture->serial)
                                              ++tornReads;

                                      if (picture->text != juce::String (picture->serial))
                                          ++tornReads;

                                      if (picture->serial < last)
                                          ++backwards;

                                      last = picture->serial;
                                      ++reads;

                                      // One reader holds on now and then, so that the writer meets pinned slots.
                                      if (r == 0 && picture->serial % 64 == 0)
                                          std::this_thread::sleep_for (std::chrono::microseconds (200));
                                  } });
    }

    int published = 0;

    for (juce::int64 serial = 1; serial <= 200000; ++serial)
    {
        Picture next;
        next.serial = serial;
        std::fill (next.copies.begin(), next.copies.end(), serial);
        next.text = juce::String (serial);

        if (exchange.publish (std::move (next)))
            ++published;
    }

    writing = false;

    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_GT (reads.load(), 0);
    EXPECT_GT (published, 100000); // a reader holds at most one slot of four
    EXPECT_LE (exchange.read()->serial, 200000);
}

TEST (SnapshotExchange, AWriterMeetingOnlyPinnedSlotsKeepsTheLastPicture)
{
    SnapshotExchange<int, 2> exchange;
    EXPECT_EQ (*exchange.read(), 0);
    ASSERT_TRUE (exchange.publish (1));

    {
        const auto held = exchange.read(); // slot 1, the current one
        EXPECT_TRUE (exchange.publish (2)); // into slot 0
        const auto newest = exchange.read(); // slot 0 pinned now too
        EXPECT_FALSE (exchange.publish (3)); // both pinned: the readers keep 2
        EXPECT_EQ (*held, 1);
        EXPECT_EQ (*newest, 2);
    }

    EXPECT_EQ (*exchange.read(), 2);
    EXPECT_TRUE (exchange.publish (3));
    EXPECT_EQ (*exchange.read(), 3);
}
