// The toolkit lock: the toolkit is not thread-safe, so every call that the
// B-rep data objects make into it runs under this one recursive mutex,
// whichever thread the host reads from. Recursive, because locked
// operations call locked helpers and build children whose constructors
// lock again. Nothing but the B-rep data objects takes it.
#pragma once

#include <boost/thread/lock_types.hpp>
#include <boost/thread/recursive_mutex.hpp>

extern boost::recursive_mutex GrToolkitMutex;

// Held for the whole body of an operation; released on every way out.
using GrToolkitLock = boost::unique_lock<boost::recursive_mutex>;
