// Turning the producer's file into a retrieved toolkit model, and taking it
// out of the toolkit session again.
#pragma once

#include "granite/granite.h"

namespace ZEF {

class PROEFileProbeRecord;

namespace PROEUtil {

// Opens the record's file through the toolkit. Throws FileException for a
// file that cannot be read as a model; other toolkit errors escape to the
// caller, which maps them.
void OpenModel(PROEFileProbeRecord& record);

// Whether the host asked for the assembly structure only; false without
// filter options.
bool NoLoadRequested();

// Removes the record's model from the toolkit session. Never throws.
void ReleaseModelFromSession(PROEFileProbeRecord& record);

} // namespace PROEUtil
} // namespace ZEF
