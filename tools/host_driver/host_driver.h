// Drives a producer exactly as the host framework does, and records what it
// sees: the objects with their facts and change keys, the events posted and
// the exception that ended the pass. The command-line host, the tests, the
// fuzz targets and the benchmarks all drive the producer through it.
#pragma once

#include "brep_read.h"
#include "zef/enums.h"
#include "zef/object.h"
#include "zef/options.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZEF {
class IObject;
}

namespace zefhost {

struct DriverOptions {
    // Producer options.
    bool wantLayer = true;
    bool produceFileForComponent = false;
    bool produceRefFileInfo = false;
    std::vector<std::string> customAttributes;
    // Requested extension-data type ids.
    std::vector<std::string> extensionDataTypeIds;
    // With any entry, a filter object is passed whose other queries answer
    // yes (NoLoad: no); without one, none is passed.
    std::map<ZEF::FilterOptions::QueryEnum, bool> filter;
    ZEF::SnapshotVersionEnum snapshot = ZEF::kSnapshotVersionCurrent;
    // Dispose of every id once it has been read, and check that Load then
    // answers nothing.
    bool dispose = false;
    // Leave the change keys out (cheaper, for benchmarks of the tree alone).
    bool changeKeys = true;
    // The lean pass reads every body's B-rep data (ReadBody); without it,
    // only the ids and keys.
    bool readBreps = true;
    // Called once BeginProcess has returned, before the tree is read: tells
    // a caller whether what comes out of Run came from the opening or from a
    // later call on a built object.
    std::function<void()> afterBegin;
};

struct ObjectRecord {
    std::string id;
    std::string kind; // the host interface's name without its "I"
    std::string name;
    std::vector<std::string> children;
    // Ids named by the object's style and layer sets, its component styles
    // and styles, and what an instance places.
    std::vector<std::string> references;
    std::optional<std::string> changeKey;
    nlohmann::json facts = nlohmann::json::object();
    // Set with DriverOptions::dispose: Load answered nothing after Dispose.
    std::optional<bool> goneAfterDispose;
};

struct EventRecord {
    int type = 0;
    int code = 0;
    int reporter = 0;
    std::string file;
    // Why the toolkit refused the file, when it did (from the stand-in).
    std::string reason;
};

struct ErrorRecord {
    std::string exception; // "FileException" or "GeneralException"
    int code = -1;         // file error code; -1 for a general exception
    std::string file;
    std::string message;
    std::string reason; // why the toolkit refused the file, when it did
};

struct RunResult {
    bool recognized = false;
    std::string rootId;
    std::vector<ObjectRecord> objects; // in the order first reached
    std::vector<std::string> missing;  // ids named by an object that Load did not answer
    std::vector<EventRecord> events;
    std::optional<ErrorRecord> error;
};

struct QueryRecord {
    bool recognized = false;
    bool isAssembly = false;
    std::string version;
    bool unsupported = false;
    std::string unsupportedVersion;
};

// Fills the record from the interfaces the object implements (id, name,
// kind and facts; no children of its own reached, no change key).
void Describe(const ZEF::IObject& object, ObjectRecord& record);

// Recognition, construction, BeginProcess, RootObjectId, Load of everything
// reachable, ChangeKey, EndProcess and destruction.
RunResult Run(const std::string& path, const DriverOptions& options);
// Fills the record with the object's id, name, kind and facts, as the run
// does for every object it reaches (without the change key).
void Describe(const ZEF::IObject& object, ObjectRecord& record);

// What the lean pass saw.
struct PassRecord {
    std::size_t objects = 0; // objects Load answered
    std::size_t missing = 0; // ids named by an object that Load did not answer
    std::size_t keys = 0;    // change keys answered
    // With PassOptions::keyLengths: the length of each object's change key
    // as the producer answered it, in the order the objects were reached.
    std::vector<std::size_t> keyLengths;
    // Beside each of those lengths: whether the object was a body.
    std::vector<bool> keyOfBody;
    // The B-rep data read, over every body of every object that offers one.
    BrepRead brep;
    // Callouts reached, and the semantic and visual PMI they answered for
    // the requested type ids (with the bytes of those texts).
    std::size_t callouts = 0, semanticPmi = 0, visualPmi = 0, pmiBytes = 0;
    bool failed = false; // the pass ended in an exception
};

// The host's pass and nothing else, for benchmarks: recognition,
// construction, BeginProcess, Load of every id reachable, ChangeKey of every
// object, every body's B-rep data (DriverOptions::readBreps), the semantic
// and visual PMI of every callout when their type ids are requested,
// EndProcess and destruction. It reads no facts besides.
PassRecord Pass(const std::string& path, const DriverOptions& options, bool keyLengths = false);

// What the host read of the bodies from several threads.
struct ThreadedRead {
    double seconds = 0.0; // from the first thread's start to the last one's end
    std::size_t keys = 0; // bodies' change keys answered
    BrepRead brep;        // summed over the threads
    bool failed = false;  // the pass ended in an exception
};

// The host's pass as Pass makes it up to the reading of the bodies: every
// id loaded on this thread, then the change key and the whole B-rep data
// of every body that answers IsThreadSafe read from `threads` threads at
// once (body i by thread i modulo `threads`; any other body by the first
// thread), then EndProcess.
ThreadedRead ReadBodiesFromThreads(const std::string& path, const DriverOptions& options,
                                   int threads);

// Construction and QueryFile only.
QueryRecord Query(const std::string& path, const DriverOptions& options);
bool Recognize(const std::string& path);

// The type ids the host uses for the named extension data: "material",
// "semantic-pmi", "visual-pmi"; empty for another name.
std::string ExtensionDataTypeId(const std::string& name);

nlohmann::json ToJson(const RunResult& result);
nlohmann::json ToJson(const QueryRecord& query);

} // namespace zefhost
