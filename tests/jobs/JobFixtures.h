#pragma once

#include "JobFile.h"

// A job of one run of every label type, each with values other than its dialog's defaults,
// and a schedule on its first run.
jobs::TJob everyKindJob();
