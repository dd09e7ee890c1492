// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackStrip.h"
#include "MeterPalette.h"
#include "Painting.h"
#include "TextFit.h"
#include "platform/JuceCompat.h"

namespace
{
namespace StripColours
{
    const juce::Colour background { 0xff141414 };
    const juce::Colour armOn { 0xffcc2222 }, armOff { 0xff2a2a2a };
    const juce::Colour number { 0xff555555 }, numberOn { 0xffb0b0b0 }, nameOff { 0xff666666 }, input { 0xff6f8fa8 };
    const juce::Colour separator { 0xff222222 };
    const juce::Colour waveWell { 0xff0d0d0d }, centreLine { 0xff1e1e1e };
    const juce::Colour markerTick { 0xffe8b030 }, gap { 0xff2b2b33 };
} // namespace StripColours

constexpr int inputWidth = 36; // "IN 128"
} // namespace

TrackStrip::TrackStrip (int index, RecorderSession& s)
    : trackIndex (index), session (s), levels (s.levels())
{
    // Every pixel is drawn here: nothing behind a strip is painted.
    setOpaque (true);
    startTimerHz (30);
}

TrackStrip::~TrackStrip() = default;

void TrackStrip::mouseDown (const juce::MouseEvent& event)
{
    // A locked screen keeps the arming (the session refuses); remote control
    // still changes it.
    if (event.x <= armWidth - 1)
        session.execute (RecorderCommand::arm (RecorderCommand::Source::screen, trackIndex, ! levels.isArmed (trackIndex)));
    else if (levels.isOver (trackIndex) && overMarkArea().contains (event.getPosition()))
        session.execute (RecorderCommand::clearOvers (RecorderCommand::Source::screen, trackIndex));
}

void TrackStrip::setZoom (float newZoom)
{
    if (newZoom < zoom || newZoom > zoom) // a change, told without comparing floats for equality
    {
        zoom = newZoom;
        repaint (waveformArea());
    }
}

void TrackStrip::timerCallback()
{
    for (const auto& area : advance (isOnScreen()))
        repaint (area);
}

// Inside a viewport only the rows in its view are on screen.
bool TrackStrip::isOnScreen() const
{
    if (! isShowing())
        return false;

    const auto* viewport = findParentComponentOfClass<juce::Viewport>();
    return viewport == nullptr || viewport->getViewArea().intersects (getBoundsInParent());
}

// The ballistics run off screen too, so that a row scrolled into view shows
// its track's level and peak as they are.
juce::RectangleList<int> TrackStrip::advance (bool onScreen)
{
    // Levels no block has refreshed lately are the last ones heard, not the
    // input's: the meter goes dark at once rather than look healthy.
    live = levels.areLive();

    if (live)
        meter.tick (levels.ppm (trackIndex), levels.vu (trackIndex));
    else
        meter = {};
    juce::RectangleList<int> changed;

    if (! onScreen)
        return changed;

    if (const auto look = currentLook(); ! (look == shownLook))
    {
        shownLook = look;
        changed.add (getLocalBounds());
    }

    if (const auto pixels = meterPixels(); ! (pixels == shownMeter))
    {
        addMeterChanges (changed, shownMeter, pixels);
        shownMeter = pixels;
    }

    if (const auto* buffer = levels.waveform (trackIndex);
        buffer != nullptr && (buffer->writeCount.load (std::memory_order_acquire) != takenCount || buffer->takeStart.load (std::memory_order_relaxed) != takenStart))
    {
        takeWaveform();
        changed.add (waveformArea());
    }

    return changed;
}

// Only the columns between where a bar's edge was and where it is change, and
// the peak marker's two where it was and where it is.
void TrackStrip::addMeterChanges (juce::RectangleList<int>& changed, const MeterPixels& before, const MeterPixels& now) const
{
    const auto area = meterArea();
    const auto columns = [&] (int from, int to)
    {
        changed.add ({ area.getX() + 4 + juce::jmin (from, to), area.getY(), std::abs (to - from) + 1, area.getHeight() });
    };

    columns (before.vu, now.vu);
    columns (before.ppm, now.ppm);

    for (const int peak : { before.peak, now.peak })
        if (peak >= 0)
            columns (peak, peak + 1);
}

TrackStrip::Look TrackStrip::currentLook() const
{
    return { levels.isArmed (trackIndex), levels.hasInput (trackIndex), levels.isOver (trackIndex), live, levels.inputChannel (trackIndex), levels.name (trackIndex) };
}

// The meter's pixels follow from these: bars and zones from their pixel
// edges, the zones present from where the level stands.
TrackStrip::MeterPixels TrackStrip::meterPixels() const
{
    const auto W = (float) juce::jmax (0, meterArea().getWidth() - 8);
    const float p = MeterMath::linToMeterPos (meter.displayPpm);
    const float q = MeterMath::peakMarkerPos (meter.peakHold);
    return { (int) (MeterMath::linToMeterPos (meter.displayVu) * W),
             (int) (p * W),
             (p > 0.0f ? 1 : 0) + (p > MeterMath::yellowFrom ? 1 : 0) + (p > MeterMath::redFrom ? 1 : 0),
             q >= 0.0f ? (int) (q * W) : -1 };
}

// The newest columns, oldest first. A column the audio thread replaces while
// we copy shows at the old end of the copy, which a display can live with.
void TrackStrip::takeWaveform()
{
    const auto* buffer = levels.waveform (trackIndex);
    takenCount = buffer->writeCount.load (std::memory_order_acquire);
    takenStart = buffer->takeStart.load (std::memory_order_relaxed);
    const auto take = takenCount - juce::jmin (takenCount, takenStart);
    entries = (int) juce::jmin (take, (juce::uint32) WaveformBuffer::numColumns);
    firstEntry = (juce::int64) take - entries;

    for (int k = 0; k < entries; ++k)
        waveform[(size_t) k] = buffer->columns[(size_t) ((takenCount - (juce::uint32) entries + (juce::uint32) k) % WaveformBuffer::numColumns)];
}

juce::Rectangle<int> TrackStrip::infoArea() const
{
    return getLocalBounds().withWidth (juce::jmin (getWidth(), infoWidth));
}

juce::Rectangle<int> TrackStrip::meterArea() const
{
    const auto info = juce::jmin (getWidth(), infoWidth);

    if (isCompact())
        return { info, 0, juce::roundToInt ((float) (getWidth() - info) * compactMeterShare), getHeight() };

    return { info, 0, getWidth() - info, juce::jmin (getHeight(), meterHeight) };
}

juce::Rectangle<int> TrackStrip::waveformArea() const
{
    const auto meterRow = meterArea();

    if (isCompact())
        return { meterRow.getRight(), 0, getWidth() - meterRow.getRight(), getHeight() };

    return { meterRow.getX(), meterRow.getBottom(), meterRow.getWidth(), getHeight() - meterRow.getBottom() };
}

//==============================================================================
// Each part paints its own background, so that a tick that redraws only a
// meter or a waveform passes over its pixels once.
void TrackStrip::paint (juce::Graphics& g)
{
    const bool armed = levels.isArmed (trackIndex);
    const auto clip = g.getClipBounds();

    if (const auto area = infoArea(); clip.intersects (area))
        drawInfo (g, area, armed);

    // Not live: the meter says why, the waveform (what was heard) is crossed out.
    // As the last tick found it, so that every paint until the next agrees.

    if (const auto area = meterArea(); clip.intersects (area))
    {
        drawMeter (g, area);

        if (! live)
            Painting::drawNotLive (g, area.reduced (4, isCompact() ? 1 : 3), levels.whyNotLive());
    }

    if (const auto area = waveformArea(); clip.intersects (area))
    {
        drawWaveform (g, area, armed);
        drawMarkers (g, area);

        if (! live)
            Painting::drawNotLive (g, area.reduced (4, 2), {});

        // An armed track whose input the device does not deliver records silence.
        if (armed && ! levels.hasInput (trackIndex))
        {
            g.setColour (MeterPalettes::strip.red);
            g.setFont (JuceCompat::font (10.0f, juce::Font::bold));
            g.drawText ("NO INPUT", area, juce::Justification::centred, true);
        }
    }

    g.setColour (StripColours::separator);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void TrackStrip::drawInfo (juce::Graphics& g, juce::Rectangle<int> area, bool armed) const
{
    const int info = area.getWidth(), h = area.getHeight();
    const int arm = juce::jmin (info, armWidth);
    g.setColour (StripColours::background);
    g.fillRect (area);

    const float padY = isCompact() ? 1.0f : 3.0f;
    g.setColour (armed ? StripColours::armOn : StripColours::armOff);
    g.fillRoundedRectangle (2.0f, padY, (float) juce::jmax (0, arm - 4), juce::jmax (0.0f, (float) h - 2.0f * padY), 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (JuceCompat::font (8.0f, juce::Font::bold));
    g.drawText ("ARM", 0, 0, arm, h, juce::Justification::centred, true);

    const int numberWidth = juce::jmin (info - arm, 26);
    g.setColour (armed ? StripColours::numberOn : StripColours::number);
    g.setFont (JuceCompat::font (9.0f, juce::Font::bold));
    g.drawText (juce::String (trackIndex + 1).paddedLeft ('0', 2), arm, 0, numberWidth, h, juce::Justification::centred, true);

    // The input at the right, then the over mark; the name gives way to both.
    const bool over = levels.isOver (trackIndex);
    const int inputRight = over ? overMarkArea().getX() - 2 : info - 4;
    g.setColour (levels.hasInput (trackIndex) ? StripColours::input : MeterPalettes::strip.red);
    g.setFont (JuceCompat::font (8.5f));
    g.drawText ("IN " + juce::String (levels.inputChannel (trackIndex) + 1), inputRight - inputWidth, 0, inputWidth, h, juce::Justification::centredRight, true);

    // Cut in the middle, so that "Snare Top" and "Snare Bottom" stay apart.
    const int nameWidth = juce::jmax (0, inputRight - inputWidth - 2 - arm - numberWidth - 2);
    const auto font = JuceCompat::font (isCompact() ? 9.0f : 10.5f);
    g.setColour (armed ? juce::Colours::white : StripColours::nameOff);
    g.setFont (font);
    g.drawText (fittedName (font, nameWidth), arm + numberWidth + 2, 0, nameWidth, h, juce::Justification::centredLeft, false);

    if (over)
        Painting::drawOverMark (g, overMarkArea());
}

// Measuring text is the costly part of the name: done again only when the
// name, the room or the font (compact or not) changes.
const juce::String& TrackStrip::fittedName (const juce::Font& font, int width) const
{
    const auto name = levels.name (trackIndex);

    if (name != nameFitted.name || width != nameFitted.width || isCompact() != nameFitted.compact)
        nameFitted = { name, width, isCompact(), TextFit::elideMiddle (name, font, (float) width) };

    return nameFitted.shown;
}

juce::Rectangle<int> TrackStrip::overMarkArea() const
{
    const auto info = infoArea();
    const int height = juce::jmin (Painting::overMarkHeight, info.getHeight());
    return { info.getRight() - Painting::overMarkWidth - 4, info.getCentreY() - height / 2, Painting::overMarkWidth, height };
}

void TrackStrip::drawMeter (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& palette = MeterPalettes::strip;
    const int margin = isCompact() ? 2 : 3;
    const int x = area.getX() + 4, y = area.getY() + margin;
    const int W = juce::jmax (0, area.getWidth() - 8), H = juce::jmax (0, area.getHeight() - 2 * margin);

    Painting::fillAround (g, area, { x, y, W, H }, StripColours::background);
    g.setColour (palette.well);
    g.fillRect (x, y, W, H);

    if (const int vuWidth = (int) (MeterMath::linToMeterPos (meter.displayVu) * (float) W); vuWidth >= 1)
    {
        g.setColour (palette.vu.withAlpha (0.4f));
        g.fillRect (x, y, vuWidth, H);
    }

    // Each zone from its own left edge, so that the zones' pixels never overlap.
    MeterMath::forEachZone (MeterMath::linToMeterPos (meter.displayPpm), [&] (float from, float to, MeterMath::Zone zone)
                            {
                                const int left = (int) (from * (float) W), right = (int) (to * (float) W);

                                if (right - left >= 1)
                                {
                                    g.setColour (palette.colourOf (zone));
                                    g.fillRect (x + left, y, right - left, H);
                                } });

    if (const float q = MeterMath::peakMarkerPos (meter.peakHold); q >= 0.0f)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (x + (int) (q * (float) W), y, 2, H);
    }

    g.setColour (palette.grid);

    for (const int k : MeterMath::gridSixtieths)
        g.drawVerticalLine (x + (int) ((float) W * (float) k / 60.0f), (float) y, (float) (y + H));
}

// Zoomed in by a whole number, the waveform moves by whole pixels as columns
// arrive: it is kept as an image, shifted, and only the new columns drawn
// (a column's pixels do not depend on where it stands). Other zooms draw it
// whole.
void TrackStrip::drawWaveform (juce::Graphics& g, juce::Rectangle<int> area, bool armed)
{
    const juce::Rectangle<int> well { area.getX() + 4, area.getY() + 2, juce::jmax (0, area.getWidth() - 8), juce::jmax (0, area.getHeight() - 4) };
    Painting::fillAround (g, area, well, StripColours::background);
    const float z = juce::jmax (zoom, 0.1f);

    if (z < 1.0f || z > std::floor (z) || well.isEmpty())
    {
        drawWell (g, well, armed, 0);
        return;
    }

    scrollWaveImage (well.getWidth(), well.getHeight(), (int) z, armed);
    g.drawImageAt (waveImage, well.getX(), well.getY());
}

void TrackStrip::scrollWaveImage (int width, int height, int z, bool armed)
{
    const auto first = firstEntry + entries - juce::jmin (entries, width / z); // the take's column at pixel 0
    const auto end = firstEntry + entries;
    int from = 0; // the first pixel column to draw

    if (waveImage.getWidth() == width && waveImage.getHeight() == height && imageZoom == z && imageArmed == armed
        && first >= imageFirst && end >= imageEnd && (first - imageFirst) * z < width)
    {
        if (const int shift = (int) (first - imageFirst) * z; shift > 0)
            waveImage.moveImageSection (0, 0, shift, 0, width - shift, height);

        from = (int) juce::jmax ((juce::int64) 0, (imageEnd - first) * z);
    }
    else if (waveImage.getWidth() != width || waveImage.getHeight() != height)
    {
        waveImage = juce::Image (juce::Image::RGB, width, height, false);
    }

    juce::Graphics g (waveImage);
    drawWell (g, waveImage.getBounds(), armed, from);
    imageFirst = first;
    imageEnd = end;
    imageZoom = z;
    imageArmed = armed;
}

// The well from pixel column `from` on: its ground, centre line and columns.
void TrackStrip::drawWell (juce::Graphics& g, juce::Rectangle<int> well, bool armed, int from) const
{
    const int X = well.getX(), Y = well.getY(), W = well.getWidth(), H = well.getHeight();
    g.setColour (StripColours::waveWell);
    g.fillRect (X + from, Y, W - from, H);

    const int Yc = Y + H / 2;
    g.setColour (StripColours::centreLine);
    g.drawHorizontalLine (Yc, (float) (X + from), (float) (X + W));

    // Digital silence is drawn too, as a flat line, so that time passing shows.
    const int n = entries;

    if (n < 1)
        return;

    const float z = juce::jmax (zoom, 0.1f);
    const float scale = (float) H * 0.5f * 0.92f;
    const auto waveColour = (armed ? MeterPalettes::strip.red : MeterPalettes::strip.green).withAlpha (0.6f);
    g.setColour (waveColour);

    const auto drawColumn = [&] (int j, float low, float high)
    {
        if (j < from)
            return;

        // The device was gone: silence in the files, drawn across the lane.
        if (low > 0.0f)
        {
            g.setColour (StripColours::gap);
            g.drawVerticalLine (X + j, (float) Y, (float) (Y + H));
            g.setColour (waveColour);
            return;
        }

        float top = (float) Yc - low * scale, bottom = (float) Yc - high * scale;

        if (top > bottom)
            std::swap (top, bottom);

        if (bottom - top < 1.0f)
            bottom = top + 1.0f;

        g.drawVerticalLine (X + j, top, bottom);
    };

    if (z >= 1.0f)
        forEachColumnSpread (W, n, z, drawColumn);
    else
        forEachColumnSummarised (W, n, z, drawColumn);
}

// A marker's tick stands where its sample's column is drawn; one in the
// column still being filled stands just right of the newest.
void TrackStrip::drawMarkers (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& markers = session.getMarkers();

    if (markers.empty() || entries < 1)
        return;

    const int X = area.getX() + 4, Y = area.getY() + 2;
    const int W = juce::jmax (0, area.getWidth() - 8), H = juce::jmax (0, area.getHeight() - 4);
    const float z = juce::jmax (zoom, 0.1f);
    const int start = entries - juce::jmin (entries, (int) ((float) W / z));

    g.setFont (JuceCompat::font (8.0f, juce::Font::bold));

    for (const auto& marker : markers)
    {
        const auto column = marker.position / WaveformBuffer::samplesPerColumn - firstEntry;
        const int x = (int) ((float) (column - start) * z);

        if (column < start || column > entries || x >= W)
            continue;

        g.setColour (StripColours::markerTick);
        g.fillRect (X + x, Y, 1, H);
        g.drawText (juce::String (marker.number), X + x + 2, Y, 24, 10, juce::Justification::topLeft, false);
    }
}

// Zoomed in: each entry spreads over z pixel columns.
template <typename DrawColumn>
void TrackStrip::forEachColumnSpread (int width, int n, float z, DrawColumn&& draw) const
{
    const int visible = juce::jmin (n, (int) ((float) width / z));
    const int start = n - visible;

    for (int j = 0; j < width; ++j)
    {
        const int i = start + (int) ((float) j / z);

        if (i >= n)
            break;

        draw (j, waveform[(size_t) i].min, waveform[(size_t) i].max);
    }
}

// Zoomed out: each pixel column shows the extremes of the 1/z entries under it.
template <typename DrawColumn>
void TrackStrip::forEachColumnSummarised (int width, int n, float z, DrawColumn&& draw) const
{
    const float s = 1.0f / z;
    const int visible = juce::jmin (n, (int) (s * (float) width));
    const int start = n - visible;

    for (int j = 0; j < width; ++j)
    {
        const int first = start + (int) (s * (float) j);

        if (first >= n)
            break;

        const int last = juce::jmin (n - 1, start + (int) (s * (float) (j + 1)));
        float low = 1.0f, high = -1.0f;

        for (int i = first; i <= last; ++i)
        {
            low = juce::jmin (low, waveform[(size_t) i].min);
            high = juce::jmax (high, waveform[(size_t) i].max);
        }

        draw (j, low, high);
    }
}
