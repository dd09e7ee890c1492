// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectHistory.h"

void ProjectHistory::reset (const ProjectDef& project)
{
    before.clear();
    after.clear();
    current = project;
    lastKey = nullptr;
}

void ProjectHistory::changed (const ProjectDef& now, const void* mergeKey)
{
    if (now == current)
        return;

    if (mergeKey == nullptr || mergeKey != lastKey || before.empty())
        before.push_back (current);

    if (before.size() > stepsKept)
        before.erase (before.begin());

    after.clear();
    current = now;
    lastKey = mergeKey;
}

std::optional<ProjectDef> ProjectHistory::undo()
{
    if (before.empty())
        return std::nullopt;

    after.push_back (current);
    current = before.back();
    before.pop_back();
    lastKey = nullptr;
    return current;
}

std::optional<ProjectDef> ProjectHistory::redo()
{
    if (after.empty())
        return std::nullopt;

    before.push_back (current);
    current = after.back();
    after.pop_back();
    lastKey = nullptr;
    return current;
}
