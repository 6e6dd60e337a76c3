#pragma once

#include <QString>

struct TerminationResult
{
    int matched = 0;         // processes that had the name
    bool lastResult = false; // whether the last of them was ended
};

// Ends at once every process of the current user (its real user) whose executable has the file
// name `name`, or is the full path `name`, letter case ignored; this process is never one of them.
// The name comes from the executable's full path, never from the kernel's process name, which is
// cut to 15 characters and would take "QuorvaneSuporte2" for "QuorvaneSuporte". A process is
// ended the way Windows' TerminateProcess ends one: it gets no chance to refuse (SIGKILL).
// Linux only; elsewhere nothing matches.
TerminationResult terminateUserProcesses(const QString& name);
