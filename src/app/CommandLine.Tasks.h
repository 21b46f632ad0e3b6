#pragma once

#include "CommandLine.Table.h"

// The tasks of the command line, each with its options in a file of its own; a new label type
// is one more line in each of the two lists below.
namespace cli {

Task simpleTask();       // CommandLine.Simple.cpp
Task patchPanelTask();   // CommandLine.PatchPanel.cpp
Task wrapTask();         // CommandLine.Wrap.cpp
Task dataTask();         // CommandLine.Data.cpp
Task openTask();         // CommandLine.Open.cpp
Task jobTask();          // CommandLine.Job.cpp
Task statusTask();       // CommandLine.Status.cpp

// In the order --help lists them.
inline QList<Task> allTasks()
{
    return {simpleTask(), patchPanelTask(), wrapTask(), dataTask(), openTask(), jobTask(), statusTask()};
}

} // namespace cli
