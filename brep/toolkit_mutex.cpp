#include "brep/toolkit_mutex.h"

// Nothing takes the lock while statics are built, so a namespace-scope
// object is safe.
boost::recursive_mutex GrToolkitMutex;
