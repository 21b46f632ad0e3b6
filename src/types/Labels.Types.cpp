#include "Labels.Types.h"
