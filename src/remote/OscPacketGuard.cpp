// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OscPacketGuard.h"

#include <cstring>
#include <string_view>

namespace
{
// The largest size a UDP datagram's length field allows; the read buffer, blob sizes and bundle
// element sizes are all capped by it.
constexpr int maxDatagram = 65535;
// Bundles nested deeper than this are refused, which also bounds the recursion between
// isWellFormedBundle and isWellFormedElement.
constexpr int maxBundleDepth = 8;

/** Reads an OSC packet's parts in order; any step that does not fit makes it false. */
class PacketReader final
{
public:
    PacketReader (const juce::uint8* d, size_t n) : data (d), size (n) {}

    // pos never passes size, because every step checks what is left before it advances.
    bool atEnd() const noexcept { return pos == size; }

    /** A zero-terminated string padded with zeros to a multiple of 4. */
    bool string (bool asciiOnly, std::string_view& text)
    {
        const auto* start = data + pos;
        // The search stops at the packet's end; with nothing left it searches zero bytes, finds
        // nothing and fails.
        const auto* zero = static_cast<const juce::uint8*> (std::memchr (start, 0, size - pos));

        if (zero == nullptr)
            return false;

        const auto length = (size_t) (zero - start);
        text = { reinterpret_cast<const char*> (start), length };

        if (asciiOnly)
        {
            // Only 0x20 to 0x7e pass; a byte of 0x80 or more fails whether char is signed (below
            // 0x20) or unsigned (above 0x7e).
            for (auto c : text)
                if (c < 0x20 || c > 0x7e)
                    return false;
        }
        else if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) length))
        {
            return false;
        }

        // The terminator counts as content: "/a" is 2 characters, so 3 bytes, padded to 4.
        return skipPadded (length + 1);
    }

    bool int32 (juce::uint32& value)
    {
        if (size - pos < 4)
            return false;

        // OSC integers are big-endian; only blob sizes are read as values, other 4-byte arguments
        // are skipped.
        value = juce::ByteOrder::bigEndianInt (data + pos);
        pos += 4;
        return true;
    }

    bool skip (size_t bytes)
    {
        if (size - pos < bytes)
            return false;

        pos += bytes;
        return true;
    }

    /** `bytes` of content, then the zeros up to the next multiple of 4. */
    bool skipPadded (size_t bytes)
    {
        // Rounds up to a multiple of 4: 5 gives 8, 4 stays 4, an empty blob takes 0.
        const auto padded = (bytes + 3) & ~(size_t) 3;

        if (size - pos < padded)
            return false;

        // Every padding byte must be zero.
        for (auto i = pos + bytes; i < pos + padded; ++i)
            if (data[i] != 0)
                return false;

        pos += padded;
        return true;
    }

    const juce::uint8* here() const noexcept { return data + pos; }

private:
    const juce::uint8* data;
    size_t size;
    size_t pos = 0;
};

// Declared ahead because bundles and elements check each other recursively.
bool isWellFormedElement (const juce::uint8* data, size_t size, int depth);

bool isWellFormedMessage (PacketReader& reader)
{
    std::string_view address, types;

    if (! reader.string (true, address) || address.empty() || address[0] != '/')
        return false;

    // The type tag string is ',' followed by one letter per argument; "," alone means none.
    if (! reader.string (true, types) || types.empty() || types[0] != ',')
        return false;

    for (auto type : types.substr (1))
    {
        std::string_view text;
        juce::uint32 blobSize = 0;

        switch (type)
        {
            // 4-byte arguments, skipped without looking at their value.
            case 'i':
            case 'f':
            case 'r':
                if (! reader.skip (4))
                    return false;
                break;
            case 's':
                if (! reader.string (false, text))
                    return false;
                break;
            case 'b':
                // A blob is a 4-byte size, then that many bytes padded to a multiple of 4.
                if (! reader.int32 (blobSize) || blobSize > (juce::uint32) maxDatagram || ! reader.skipPadded (blobSize))
                    return false;
                break;
            // Any other letter, including OSC's argument-less tags, refuses the whole packet.
            default:
                return false;
        }
    }

    // Bytes left after the last argument refuse the packet.
    return reader.atEnd();
}

bool isWellFormedBundle (PacketReader& reader, int depth)
{
    std::string_view tag;

    // After "#bundle" come 8 bytes of time tag, skipped without being checked.
    if (depth > maxBundleDepth || ! reader.string (true, tag) || tag != "#bundle" || ! reader.skip (8))
        return false;

    while (! reader.atEnd())
    {
        juce::uint32 elementSize = 0;

        // Each element's size must be non-zero, a multiple of 4 and no more than a datagram;
        // skip() below then checks that it fits in what is left.
        if (! reader.int32 (elementSize) || elementSize == 0 || elementSize % 4 != 0 || elementSize > (juce::uint32) maxDatagram)
            return false;

        // Taken before skip() advances, so the element is checked in its own reader bounded by
        // elementSize.
        const auto* element = reader.here();

        // A bundle with no elements passes.
        if (! reader.skip (elementSize) || ! isWellFormedElement (element, elementSize, depth + 1))
            return false;
    }

    return true;
}

bool isWellFormedElement (const juce::uint8* data, size_t size, int depth)
{
    if (size < 4 || size % 4 != 0)
        return false;

    PacketReader reader (data, size);
    // A first byte of '#' means a bundle; anything else must be a message, whose address then has
    // to start with '/'.
    return data[0] == '#' ? isWellFormedBundle (reader, depth) : isWellFormedMessage (reader);
}
} // namespace

OscPacketGuard::OscPacketGuard (int publicPort, int port, const juce::StringArray& controller)
    : juce::Thread ("OscPacketGuard"), decoderPort (port), controllerAddresses (controller)
{
    // The thread starts only when the port is in range and both sockets bind.
    if (publicPort >= 0 && publicPort < 65536 && output.bindToPort (0, "127.0.0.1") && input.bindToPort (publicPort))
        startThread();
}

int OscPacketGuard::getForwardingPort() const
{
    return output.getBoundPort();
}

OscPacketGuard::~OscPacketGuard()
{
    // The thread waits in slices of 100 ms, so this wait is short.
    signalThreadShouldExit();
    // -1 waits without a limit until run() has returned.
    stopThread (-1);
}

bool OscPacketGuard::isWellFormed (const void* data, size_t size)
{
    return isWellFormedElement (static_cast<const juce::uint8*> (data), size, 0);
}

void OscPacketGuard::run()
{
    juce::HeapBlock<char> buffer (maxDatagram);
    juce::String sender;
    int senderPort = 0;

    while (! threadShouldExit())
    {
        // The 100 ms wait keeps the exit flag checked; a socket error ends the thread for good.
        const int ready = input.waitUntilReady (true, 100);

        if (ready < 0)
            return;

        if (ready == 0)
            continue;

        // A non-blocking read that also fills in the sender's address.
        const int bytes = input.read (buffer.getData(), maxDatagram, false, sender, senderPort);

        // The sender must equal one of the controller's address strings exactly; what passes goes
        // out unchanged from `output`, the one port the decoder's socket is connected to.
        if (bytes > 0 && controllerAddresses.contains (sender) && isWellFormed (buffer.getData(), (size_t) bytes))
            output.write ("127.0.0.1", decoderPort, buffer.getData(), bytes);
    }
}
