// Turning the producer's file into a retrieved toolkit model, and taking it
// out of the toolkit session again.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

namespace ZEF {

class PROEFileProbeRecord;

namespace PROEUtil {

// Opens the record's file through the toolkit by the route of its kind and
// fills the record in place. On a normal return the record holds the model,
// or is marked unsupported. Throws FileException for a file that cannot be
// read as a model; other kernel errors escape to the caller, which maps them.
void OpenModel(PROEFileProbeRecord& record);

// The name by which the toolkit is asked for the model: the path as written
// for G and neutral files, lower-cased for parts, assemblies and instances;
// empty for an empty path or an unrecognised kind.
void ModelNameForOpen(const PROEFileProbeRecord& record, xstring& name);

// The model name's file name without folder, version suffix and extension.
void ModelFileBaseName(const PROEFileProbeRecord& record, const xstring& modelName,
                       xstring& baseName);

// Retrieval options with their six settings; left empty when the work
// session gives none.
void MakeRetrieveOptions(const PROEFileProbeRecord& record, xrchandle<KRetrieveOptions>& options,
                         const xrchandle<KWSession>& workSession);

// Whether the host asked for the assembly structure only; false without
// filter options.
bool NoLoadRequested();

// Reports the component files that the retrieval of an assembly could not
// satisfy: missing (1), in dependency state 0 or 2 (4) or 5 (10).
void ResolveAssemblyDependencies(const PROEFileProbeRecord& record,
                                 const xrchandle<KDependencyTracker>& tracker);

// The model file's header text, as UTF-8; nothing without a model file.
void ReadVersionText(const xrchandle<KModelFile>& modelFile, UTF8String& versionText);

// Whether the toolkit object is an assembly of any kind; false for null.
bool IsAssemblyModel(const xobject* object);

// Removes the record's model from the toolkit session. Never throws.
void ReleaseModelFromSession(PROEFileProbeRecord& record);

} // namespace PROEUtil
} // namespace ZEF
