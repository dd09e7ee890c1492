// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectHistory.h"

// Undo and redo keep whole ProjectDef copies: `before` holds the states behind `current`, and
// `after` holds the states undone from it. `changed` pushes `current` onto `before`, keeps at most
// stepsKept there, empties `after` and takes the new state; a change carrying the same non-null
// merge key as the last one folds into the same step. `step` moves one state between the two
// stacks and clears the key, so typing after an undo starts a new step. `reset` must first be
// given the project on show.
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
    return step (before, after);
}

std::optional<ProjectDef> ProjectHistory::redo()
{
    return step (after, before);
}

// The newest of `from` becomes current; the current goes onto `to`.
std::optional<ProjectDef> ProjectHistory::step (std::vector<ProjectDef>& from, std::vector<ProjectDef>& to)
{
    if (from.empty())
        return std::nullopt;

    to.push_back (current);
    current = from.back();
    from.pop_back();
    lastKey = nullptr;
    return current;
}
