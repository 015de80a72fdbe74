// The shared library adds nothing to the producer's code but the export of
// its three public classes, whose symbols come whole from the core library.
#include "zef_proe/producer.h"
