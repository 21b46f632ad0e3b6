/*
 * Holds the program-wide report host pointer, null until something assigns it.
 */
#include "uReport.h"

TReport* Report = nullptr;
