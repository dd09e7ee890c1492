// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllMetersPanel.h"
#include "MeterPalette.h"
#include "Painting.h"
#include "TextFit.h"
#include "platform/JuceCompat.h"

namespace
{
namespace BridgeColours
{
    const juce::Colour background { 0xff101010 };
    const juce::Colour card { 0xff171717 }, outline { 0xff282828 };
    const juce::Colour armOn { 0xffcc2222 }, armOff { 0xff282828 };
    const juce::Colour numberOff { 0xff666666 }, name { 0xffbdbdbd }, readout { 0xff666666 };
} // namespace BridgeColours

constexpr int inset = 4;

// In a card, from its top: the header, then the well down to the readout,
// whose bottom stays just above the card's outline. Cards lower than
// readoutFrom leave the readout out: the bar matters more.
constexpr int wellTop = 27, belowWell = 25, belowWellWithoutReadout = 8;
constexpr int readoutFromBottom = 21, readoutHeight = 18, readoutFrom = 100;
constexpr int levelsFromBottom = 5;

// A card's "IN 128", and the least room for the name beside it.
constexpr int cardInputWidth = 28, leastCardNameWidth = 24;
} // namespace

juce::Rectangle<int> AllMetersPanel::wellOf (int cx, int cy, int cw) const
{
    return { cx + 12, cy + wellTop, juce::jmax (0, cw - 24), wellHeight() };
}

int AllMetersPanel::wellHeight() const noexcept
{
    return rowHeight - wellTop - (hasReadout() ? belowWell : belowWellWithoutReadout);
}

bool AllMetersPanel::hasReadout() const noexcept
{
    return rowHeight >= readoutFrom;
}

// A meter position as a bar height in pixels, halves away from zero.
int AllMetersPanel::barHeight (float position) const
{
    return (int) std::lround (position * (float) wellHeight());
}

// The tallest cards with which every row fits, but never below the least.
void AllMetersPanel::fitRowsInto (int width, int height)
{
    const int columns = columnsForWidth (width);
    const int rows = (meterCount() + columns - 1) / columns;
    const int fitting = juce::jlimit (leastRowHeight, fullRowHeight, (height - 2 * inset) / juce::jmax (1, rows));

    if (fitting != rowHeight)
    {
        rowHeight = fitting;
        cardLayer = {};
        repaint();
    }
}

AllMetersPanel::AllMetersPanel (LevelsView l)
    : levels (l)
{
    headers.reserve (RecorderEngine::maxTracks);

    for (int slot = 0; slot < RecorderEngine::maxTracks; ++slot)
        headers.emplace_back (slot);

    // Every pixel is drawn here: nothing behind the bridge is painted.
    setOpaque (true);
    startTimerHz (30);
}

AllMetersPanel::~AllMetersPanel() = default;

int AllMetersPanel::meterCount() const
{
    const int count = levels.trackCount();
    return count == 0 ? 8 : juce::jlimit (1, RecorderEngine::maxTracks, count);
}

int AllMetersPanel::columnsForWidth (int width)
{
    return juce::jmax (1, juce::jmax (0, width - 2 * inset) / minCardWidth);
}

int AllMetersPanel::getPreferredHeight (int width) const
{
    const int columns = columnsForWidth (width);
    const int rows = (meterCount() + columns - 1) / columns;
    return rows * rowHeight + 2 * inset;
}

void AllMetersPanel::timerCallback()
{
    for (const auto& area : advance (isShowing()))
        repaint (area);
}

// A card out of the viewport's view is repainted for nothing: the viewport
// drops what falls outside it.
juce::RectangleList<int> AllMetersPanel::advance (bool onScreen)
{
    juce::RectangleList<int> changed;
    // Else the levels are the last ones heard: dark at once. Asked once a
    // tick, so that every card, and every paint until the next tick, agree.
    live = levels.areLive();

    for (int i = 0; i < meterCount(); ++i)
    {
        if (live)
            meters[(size_t) i].tick (levels.ppm (i), levels.vu (i));
        else
            meters[(size_t) i] = {};

        if (! onScreen)
            continue;

        const auto cell = cellOf (i);

        if (auto look = lookOf (i); ! (look == shownLooks[(size_t) i]))
        {
            shownLooks[(size_t) i] = std::move (look);
            changed.add (cell);
        }

        if (auto shown = levelsOf (i); ! (shown == shownLevels[(size_t) i]))
        {
            shownLevels[(size_t) i] = std::move (shown);
            changed.add (levelsAreaOf (cell));
        }
    }

    return changed;
}

juce::Rectangle<int> AllMetersPanel::cellOf (int slot) const
{
    const int columns = columnsForWidth (getWidth());
    const int cellWidth = juce::jmax (0, getWidth() - 2 * inset) / columns;
    return { inset + (slot % columns) * cellWidth, inset + (slot / columns) * rowHeight, cellWidth, rowHeight };
}

// The meter's well and the readout under it, inside the card's frame.
juce::Rectangle<int> AllMetersPanel::levelsAreaOf (juce::Rectangle<int> cell) const
{
    return { cell.getX() + 7, cell.getY() + wellTop, juce::jmax (0, cell.getWidth() - 14), rowHeight - levelsFromBottom - wellTop };
}

AllMetersPanel::CardLook AllMetersPanel::lookOf (int slot) const
{
    return { levels.isArmed (slot), levels.isOver (slot), live, levels.name (slot), levels.inputChannel (slot), levels.hasInput (slot) };
}

// At the header's right end, over the end of the name.
juce::Rectangle<int> AllMetersPanel::overMarkOf (juce::Rectangle<int> cell)
{
    return { cell.getRight() - 7 - Painting::overMarkWidth, cell.getY() + 6, Painting::overMarkWidth, Painting::overMarkHeight };
}

void AllMetersPanel::mouseDown (const juce::MouseEvent& event)
{
    for (int i = 0; i < meterCount(); ++i)
        if (levels.isOver (i) && overMarkOf (cellOf (i)).contains (event.getPosition()) && onOverClicked != nullptr)
            onOverClicked (i);
}

juce::String AllMetersPanel::getTooltip()
{
    return describeCardAt (getMouseXYRelative());
}

juce::String AllMetersPanel::describeCardAt (juce::Point<int> position) const
{
    for (int i = 0; i < meterCount(); ++i)
        if (cellOf (i).contains (position))
            return juce::String (i + 1) + " " + levels.name (i) + ", IN " + juce::String (levels.inputChannel (i) + 1) + (levels.hasInput (i) ? "" : " (the device does not deliver it)");

    return {};
}

AllMetersPanel::CardLevels AllMetersPanel::levelsOf (int slot) const
{
    const auto& meter = meters[(size_t) slot];
    const float v = MeterMath::linToMeterPos (meter.displayVu);
    const float p = MeterMath::linToMeterPos (meter.displayPpm);
    const float q = MeterMath::peakMarkerPos (meter.peakHold);
    return { v > 0.0f ? barHeight (v) : -1,
             barHeight (p),
             (p > 0.0f ? 1 : 0) + (p > MeterMath::yellowFrom ? 1 : 0) + (p > MeterMath::redFrom ? 1 : 0),
             q >= 0.0f ? barHeight (q) : -1,
             hasReadout() ? MeterMath::levelToDbString (meter.displayPpm) : juce::String() };
}

// The cards' frames and headers come from a picture of them, drawn once (and
// again for a card whose arming or name changed): their rounded edges and
// text are the costly part of a card. Drawn over, the picture gives the same
// pixels, as every one of them is opaque.
void AllMetersPanel::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const int count = meterCount();

    if (cardLayer.isNull() || cardLayer.getWidth() != getWidth() || cardLayer.getHeight() != getHeight() || layerCount != count)
        makeCardLayer();

    g.setColour (BridgeColours::background);
    g.fillRectList (outsideCards());

    // Inside a viewport only a few rows are visible: skip the cards outside the clip.
    for (int i = 0; i < count; ++i)
    {
        const auto cell = cellOf (i);

        if (! cell.intersects (clip))
            continue;

        // Each card on its own clip, so that its many fills look at its own
        // pieces of the repainted area only.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cell);

        if (! levelsAreaOf (cell).contains (g.getClipBounds()))
        {
            updateCardInLayer (i);
            g.drawImage (cardLayer, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight());
        }

        drawCardLevels (g, i, cell.getX(), cell.getY(), cell.getWidth());
    }
}

// The background around the cards.
juce::RectangleList<int> AllMetersPanel::outsideCards() const
{
    const int count = meterCount();
    const int columns = columnsForWidth (getWidth());
    const auto firstCell = cellOf (0);
    juce::RectangleList<int> outside (getLocalBounds());
    outside.subtract (firstCell.withSize (firstCell.getWidth() * columns, rowHeight * (count / columns)));
    outside.subtract (cellOf (count - count % columns).withWidth (firstCell.getWidth() * (count % columns)));
    return outside;
}

void AllMetersPanel::makeCardLayer()
{
    cardLayer = juce::Image (juce::Image::RGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    layerCount = meterCount();

    for (int i = 0; i < layerCount; ++i)
        drawCardInLayer (i);
}

void AllMetersPanel::updateCardInLayer (int slot)
{
    if (! (lookOf (slot) == layerLooks[(size_t) slot]))
        drawCardInLayer (slot);
}

void AllMetersPanel::drawCardInLayer (int slot)
{
    const auto cell = cellOf (slot);
    layerLooks[(size_t) slot] = lookOf (slot);
    juce::Graphics g (cardLayer);
    g.reduceClipRegion (cell);
    g.setColour (BridgeColours::background);
    g.fillRect (cell);
    g.setColour (BridgeColours::card);
    g.fillRoundedRectangle ((float) cell.getX() + 3.0f, (float) cell.getY() + 3.0f, (float) juce::jmax (0, cell.getWidth() - 6), (float) (rowHeight - 6), 3.0f);
    g.setColour (BridgeColours::outline);
    g.drawRoundedRectangle ((float) cell.getX() + 3.5f, (float) cell.getY() + 3.5f, (float) juce::jmax (0, cell.getWidth() - 7), (float) (rowHeight - 7), 3.0f, 1.0f);
    drawCardHeader (g, slot, cell.getX(), cell.getY(), cell.getWidth());
}

// Over its own background, so that it can be drawn alone.
void AllMetersPanel::drawCardLevels (juce::Graphics& g, int slot, int cx, int cy, int cw) const
{
    const auto& meter = meters[(size_t) slot];
    const auto area = levelsAreaOf ({ cx, cy, cw, rowHeight });
    Painting::fillAround (g, area, wellOf (cx, cy, cw), BridgeColours::card);

    if (hasReadout())
    {
        g.setColour (BridgeColours::readout);
        g.setFont (JuceCompat::monoFont (9.0f));
        g.drawText (MeterMath::levelToDbString (meter.displayPpm) + " dB", area.getX(), cy + rowHeight - readoutFromBottom, area.getWidth(), readoutHeight, juce::Justification::centred, true);
    }

    drawCardMeter (g, meter, cx, cy, cw);
}

// The arm marker, the number and the name, on one line.
void AllMetersPanel::drawCardHeader (juce::Graphics& g, int slot, int cx, int cy, int cw) const
{
    const bool armed = levels.isArmed (slot);
    const int content = juce::jmax (0, cw - 14);

    const int marker = juce::jmin (content, 4);
    g.setColour (armed ? BridgeColours::armOn : BridgeColours::armOff);
    g.fillRect (cx + 7, cy + 6, marker, 14);

    // The number keeps its width; the name gets the rest, cut in the middle so
    // that "Snare Top" and "Snare Bottom" stay apart.
    auto& header = headers[(size_t) slot];
    const int gap = juce::jmin (content - marker, 4);
    const int numberX = cx + 7 + marker + gap;
    const int numberWidth = juce::jmin (content - marker - gap, header.numberWidth);
    const bool over = levels.isOver (slot);
    const int room = juce::jmax (0, content - marker - gap - numberWidth - (over ? Painting::overMarkWidth + 2 : 0));

    // The input, at the right: only where the name keeps some room.
    const int inputWidth = room - cardInputWidth >= leastCardNameWidth ? cardInputWidth : 0;
    const int nameWidth = room - inputWidth;
    header.fit (levels.name (slot), nameWidth);

    if (inputWidth > 0)
    {
        g.setColour (levels.hasInput (slot) ? BridgeColours::numberOff : MeterPalettes::bridge.red);
        g.setFont (header.nameFont);
        g.drawText ("IN " + juce::String (levels.inputChannel (slot) + 1), numberX + numberWidth + nameWidth, cy + 3, inputWidth, 20, juce::Justification::centredRight, false);
    }

    g.setColour (armed ? juce::Colours::white : BridgeColours::numberOff);
    g.setFont (header.numberFont);
    g.drawText (header.number, numberX, cy + 3, numberWidth, 20, juce::Justification::centredLeft, false);

    g.setColour (BridgeColours::name);
    g.setFont (header.nameFont);
    g.drawText (header.shownName, numberX + numberWidth, cy + 3, nameWidth, 20, juce::Justification::centredLeft, false);

    if (over)
        Painting::drawOverMark (g, overMarkOf ({ cx, cy, cw, rowHeight }));
}

// Measuring text is the costly part of a card: it is done again only when the
// name or the room for it changes.
AllMetersPanel::CardHeader::CardHeader (int slot)
    : number (juce::String (slot + 1).paddedLeft ('0', 2)),
      numberWidth (juce::roundToInt (JuceCompat::textWidth (numberFont, number)) + 3)
{
}

void AllMetersPanel::CardHeader::fit (const juce::String& name, int width)
{
    if (name == fittedName && width == fittedWidth)
        return;

    fittedName = name;
    fittedWidth = width;
    shownName = TextFit::elideMiddle (name, nameFont, (float) width);
}

// The well's bottom edge is the zero line; bars grow upwards.
void AllMetersPanel::drawCardMeter (juce::Graphics& g, const MeterMath::Ballistics& meter, int cx, int cy, int cw) const
{
    const auto& palette = MeterPalettes::bridge;
    const auto well = wellOf (cx, cy, cw);
    const int wellX = well.getX(), wellY = well.getY(), wellWidth = well.getWidth();
    const int wellH = well.getHeight();
    const int bottom = wellY + wellH;
    g.setColour (palette.well);
    g.fillRect (wellX, wellY, wellWidth, wellH);

    if (const float v = MeterMath::linToMeterPos (meter.displayVu); v > 0.0f && cw - 28 > 0)
    {
        g.setColour (palette.vu.withAlpha (0.35f));
        g.fillRect (cx + 14, bottom - barHeight (v), cw - 28, juce::jmax (barHeight (v), 1));
    }

    // Every zone at least one pixel high, so that a level just into it shows.
    MeterMath::forEachZone (MeterMath::linToMeterPos (meter.displayPpm), [&] (float from, float to, MeterMath::Zone zone)
                            {
                                g.setColour (palette.colourOf (zone));
                                g.fillRect (wellX, bottom - barHeight (to), wellWidth, juce::jmax (barHeight (to) - barHeight (from), 1)); });

    g.setColour (palette.grid);

    for (const int k : MeterMath::gridSixtieths)
        g.drawHorizontalLine (bottom - barHeight ((float) k / 60.0f), (float) wellX, (float) (wellX + wellWidth));

    if (const float q = MeterMath::peakMarkerPos (meter.peakHold); q >= 0.0f)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (wellX, bottom - barHeight (q), wellWidth, 2);
    }

    // Not live: crossed out (the strips and the state block say why).
    if (! live)
        Painting::drawNotLive (g, well.reduced (1), {});

    g.setColour (BridgeColours::outline);
    g.drawRect (wellX, wellY, wellWidth, wellH, 1);
}
