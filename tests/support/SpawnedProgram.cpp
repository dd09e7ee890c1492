// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpawnedProgram.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Passed to the child, so the program inherits this process's environment, including variables a
// test has set.
extern char** environ;

SpawnedProgram::SpawnedProgram (const juce::StringArray& arguments)
{
    int pipeEnds[2];

    // On failure pid and output stay -1, so started() is false and the other methods do nothing.
    if (arguments.isEmpty() || ::pipe (pipeEnds) != 0)
        return;

    std::vector<std::string> strings;
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    // Pointers are taken only once `strings` has stopped growing; a reallocation would move short
    // strings' buffers.
    for (auto& s : strings)
        argv.push_back (s.data());

    // exec needs the argument list to end in a null pointer.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // In the child, stdout becomes the pipe's write end; both original ends are then closed there,
    // so the child holds no stray copy.
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[1]);

    // posix_spawnp looks argv[0] up on PATH.
    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    output = pipeEnds[0];
}

SpawnedProgram::~SpawnedProgram()
{
    kill();

    if (output >= 0)
        ::close (output);
}

juce::String SpawnedProgram::readOutput (int timeoutMs)
{
    juce::MemoryOutputStream text;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (output >= 0 && juce::Time::getMillisecondCounter() < end)
    {
        pollfd readable { output, POLLIN, 0 };

        // Waits only for the time left; 0 (timeout) or an error ends reading.
        if (::poll (&readable, 1, (int) (end - juce::Time::getMillisecondCounter())) <= 0)
            break;

        char buffer[4096];
        const auto n = ::read (output, buffer, sizeof (buffer));

        // 0 means the program closed its output or ended.
        if (n <= 0)
            break;

        text.write (buffer, (size_t) n);
    }

    return text.toUTF8();
}

int SpawnedProgram::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (started() && ! reaped)
    {
        int status = 0;
        // WNOHANG lets the loop check the deadline, polling every 5 ms.
        const auto done = ::waitpid (pid, &status, WNOHANG);

        if (done == pid)
        {
            reaped = true;
            // A program ended by a signal reports -1.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }
        else if (done < 0 || juce::Time::getMillisecondCounter() >= end)
        {
            // A negative result means the child cannot be waited for (already reaped, for
            // instance).
            break;
        }
        else
        {
            juce::Thread::sleep (5);
        }
    }

    // Once reaped, later calls return the stored code at once.
    return reaped ? exitCode : -1;
}

void SpawnedProgram::signal (int number)
{
    // A reaped pid could belong to another process by now, so it is never signalled.
    if (started() && ! reaped)
        ::kill (pid, number);
}

void SpawnedProgram::kill()
{
    if (started() && ! reaped)
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        reaped = true;
    }
}
