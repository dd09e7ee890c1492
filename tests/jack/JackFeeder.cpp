// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A JACK client that plays the test signal into another client's inputs:
//   molvane_jack_feeder CHANNELS DESTINATION_PREFIX [SKIPPED [NAME]]
// Output port k (0-based) carries channel k of the signal, stamped with JACK's
// frame time, and is connected to DESTINATION_PREFIX + (k + 1), for example
// Molvane:in_3, unless k + 1 is among the comma-separated SKIPPED numbers.
// With MOLVANE_FEEDER_OVER=N, channel N (from 1) reaches full scale for the
// first 10 ms of every second: an over. With MOLVANE_FEEDER_COUNT set, the
// frames are counted from the feeder's first block instead (PipeWire's frame
// time jumps when the graph's quantum changes). With MOLVANE_FEEDER_LTC=
// "N,RATE,HH:MM:SS:FF" (RATE: 23.976, 24, 25, 29.97, 29.97DF or 30), channel N
// (from 1) carries linear timecode from that label, its frame k beginning k
// frames' time after the feeder's first block, which the frames are then
// counted from; SIGUSR1 silences it and brings it back, the generator running
// on unheard, as one unplugged. Plays silence until every connection
// is made, then prints "ready" and its process id, a line each, and runs until
// SIGTERM or SIGINT, until the server goes away or until its parent is gone (a
// stray feeder would share JACK's per-client semaphores with the next one).
#include "support/LtcSignal.h"
#include "support/TestSignal.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<bool> quit { false };
std::atomic<bool> connected { false }; // silence until then, so that every port's signal begins in the same block
std::vector<jack_port_t*> ports;
jack_client_t* client = nullptr;
int overChannel = 0; // from 1; 0: none
bool ownCount = false; // frames counted by the feeder, not JACK's frame time
int64_t framesPlayed = 0;
int ltcChannel = 0; // from 1; 0: none
std::unique_ptr<LtcSignal> ltc;
std::atomic<bool> ltcMuted { false };

// "N,RATE,HH:MM:SS:FF" (or ";FF")
void startLtc (const std::string& spec)
{
    int h = 0, m = 0, s = 0, f = 0;
    char rate[16] {};

    if (std::sscanf (spec.c_str(), "%d,%15[^,],%d:%d:%d%*[:;]%d", &ltcChannel, rate, &h, &m, &s, &f) != 6)
    {
        std::fprintf (stderr, "MOLVANE_FEEDER_LTC: %s\n", spec.c_str());
        std::exit (2);
    }

    const std::string name = rate;
    const int nominal = name.rfind ("23", 0) == 0 || name == "24" ? 24 : name == "25" ? 25
                                                                                      : 30;
    const bool pulledDown = name.find ('.') != std::string::npos;
    ltc = std::make_unique<LtcSignal> (48000, nominal, pulledDown, name == "29.97DF", h, m, s, f);
}

int process (jack_nframes_t nframes, void*)
{
    const auto frame = ownCount ? framesPlayed : (int64_t) jack_last_frame_time (client);
    framesPlayed += nframes;
    const bool playing = connected.load();

    for (size_t c = 0; c < ports.size(); ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (ports[c], nframes));

        if ((int) c + 1 == ltcChannel)
        {
            ltc->next (out, (int) nframes, ltcMuted.load() || ! playing);
            continue;
        }

        for (jack_nframes_t j = 0; j < nframes; ++j)
            out[j] = ! playing ? 0.0f : (int) c + 1 == overChannel && (frame + j) % 48000 < 480 ? 1.0f
                                                                                                : TestSignal::sample ((int) c, frame + j);
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 5)
    {
        std::fprintf (stderr, "usage: %s CHANNELS DESTINATION_PREFIX [SKIPPED [NAME]]\n", argv[0]);
        return 2;
    }

    const std::string skipped = "," + std::string (argc >= 4 ? argv[3] : "") + ",";
    const std::string name = argc == 5 ? argv[4] : "molvane_feeder_" + std::to_string (getpid());

    const int channels = std::atoi (argv[1]);

    if (const char* over = std::getenv ("MOLVANE_FEEDER_OVER"))
        overChannel = std::atoi (over);

    ownCount = std::getenv ("MOLVANE_FEEDER_COUNT") != nullptr;

    if (const char* spec = std::getenv ("MOLVANE_FEEDER_LTC"))
    {
        startLtc (spec);
        ownCount = true;
    }

    const std::string destination = argv[2];

    std::signal (SIGTERM, [] (int)
                 { quit = true; });
    std::signal (SIGINT, [] (int)
                 { quit = true; });
    std::signal (SIGUSR1, [] (int)
                 { ltcMuted = ! ltcMuted.load(); });

    const auto parent = getppid();
    client = jack_client_open (name.c_str(), (jack_options_t) (JackNoStartServer | JackUseExactName), nullptr);

    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    for (int c = 0; c < channels; ++c)
        ports.push_back (jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));

    jack_set_process_callback (client, process, nullptr);
    jack_on_shutdown (
        client, [] (void*)
        { quit = true; },
        nullptr);

    const auto finish = [] (int result)
    {
        jack_deactivate (client);
        jack_client_close (client);
        return result;
    };

    if (jack_activate (client) != 0)
        return finish (1);

    // The destination may still be registering its ports.
    for (int c = 0; c < channels && ! quit && destination != "-"; ++c)
    {
        if (skipped.find ("," + std::to_string (c + 1) + ",") != std::string::npos)
            continue;

        const auto target = destination + std::to_string (c + 1);
        int tries = 0;

        while (jack_connect (client, jack_port_name (ports[(size_t) c]), target.c_str()) != 0)
        {
            if (++tries > 100)
            {
                std::fprintf (stderr, "cannot connect to %s\n", target.c_str());
                return finish (1);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    connected = true;
    std::printf ("ready\n%d\n", (int) getpid());
    std::fflush (stdout);

    while (! quit && getppid() == parent)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    return finish (0);
}
