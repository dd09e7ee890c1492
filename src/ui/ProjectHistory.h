// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/ProjectDef.h"

#include <optional>
#include <vector>

/** The project editor's undo and redo: the project as it was before each
    edit, up to stepsKept of them. Typing in one field is one step: a change
    with the same merge key as the one before folds into it. Message thread. */
class ProjectHistory final
{
public:
    static constexpr size_t stepsKept = 500;

    ProjectHistory() = default;

    /** Forgets every step: `project` is where undo stops. */
    void reset (const ProjectDef& project);

    /** The project after an edit; nothing happens when it did not change. */
    void changed (const ProjectDef& now, const void* mergeKey = nullptr);

    /** The project to show, when there is a step to go. */
    std::optional<ProjectDef> undo();
    std::optional<ProjectDef> redo();

private:
    std::optional<ProjectDef> step (std::vector<ProjectDef>& from, std::vector<ProjectDef>& to);

    std::vector<ProjectDef> before, after;
    ProjectDef current;
    const void* lastKey = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectHistory)
};
