// The running pass as the builders see it: the host's filter and event
// manager, the producer's options, collector, style ids and registry, and
// what the host asked for. The producer owns one; builders named by the
// host's protocol find it once where they start (Running) and hand it down
// to every helper they call; objects that build keep the pointer they were
// made with.
//
// Data objects, which the host reads from its own threads, never come here:
// their builder hands them the pass's snapshot (PROEPassSnapshot) when it
// makes them.
#pragma once

#include "granite/granite.h"
#include "zef/collector.h"
#include "zef/exceptions.h"
#include "zef/idset.h"
#include "zef/options.h"
#include "zef/strings.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

namespace ZEF {

class IObject;
class PROECustomAttributeSet;
class PROEProducerImpl;
class PROEProducerOptions;

// What a data object reads of its producer later, from any thread: fixed
// when the pass begins and never changed, so it needs no lock.
struct PROEPassSnapshot {
    // The wanted custom attributes; null when the set is empty.
    std::shared_ptr<const PROECustomAttributeSet> wantedCustomAttributes;
    // The extension-data type ids the host requested; null outside a pass.
    std::shared_ptr<const IdSet> requestedTypeIds;

    // The requested ids; the empty set outside a pass.
    const IdSet& RequestedTypeIds() const;
};

class PROEPassContext {
public:
    explicit PROEPassContext(PROEProducerImpl& producer);
    PROEPassContext(const PROEPassContext&) = delete;
    PROEPassContext& operator=(const PROEPassContext&) = delete;

    // The context of the producer whose session is open (the session
    // accessor); null when there is none.
    static PROEPassContext* Running();

    // The host's filter; null when it gave none.
    const FilterOptions* Filter() const;
    // Whether the filter wants what `query` asks for; true without a filter.
    bool Wants(bool (FilterOptions::*query)() const) const;
    // The filter's NoLoad; false without a filter.
    bool NoLoad() const;
    // The filter's WantInvisibleWorkFeature; true without a filter.
    bool WantInvisibleWorkFeatures() const;

    // Never null: the producer's own default options when the host gave none.
    PROEProducerOptions& Options() const;
    const EventManager* Events() const;
    ObjectCollector& Collector() const;
    // The ids of the render styles produced in this pass.
    IdSet& StyleIds() const;
    const IdSet& RequestedTypeIds() const;
    bool WantPhysicalMaterial() const;
    bool SemanticPmiRequested() const;
    bool VisualPmiRequested() const;
    bool WantSemanticPmi() const;
    // The producer's file kind; not recognised without a probe record.
    std::uint32_t FileKind() const;

    // The collector's object for the id; null when there is none.
    IObject* Load(const UTF8String& id) const;
    // The producer's registry of objects by file path (first one kept).
    void RegisterObject(IObject* object, const UTF16String& path);
    bool FindObjectIdByPath(const UTF16String& path, UTF8String& id) const;
    bool FindFileIdOfChild(const UTF8String& childId, UTF8String& fileId) const;

    // Posts the file problem as an exception event, or queues it until the
    // producer has an event manager.
    void ReportFileException(const UTF16String& path, FileException::FileErrorCodeEnum code);
    // Code 5 for an object built without children, through the host.
    void ReportNothingProduced(const UTF16String& name) const;
    // The opening's component-file check reports a component of the model;
    // the assembly walk, which meets the same component again, reports
    // nothing more for it with that code (ReportedComponent). Kept until
    // the session closes.
    void NoteReportedComponent(const KComponent* component, FileException::FileErrorCodeEnum code);
    bool ReportedComponent(const KComponent* component,
                           FileException::FileErrorCodeEnum code) const;

    // What the data objects of this pass capture.
    const PROEPassSnapshot& Snapshot() const { return snapshot_; }

private:
    friend class PROEProducerImpl;
    // Takes the snapshot of the pass that begins; drops it when it ends.
    void Begin();
    void End();
    void ForgetReportedComponents() { reportedComponents_.clear(); }

    PROEProducerImpl& producer_;
    PROEPassSnapshot snapshot_;
    std::set<std::pair<const KComponent*, std::int32_t>> reportedComponents_;
};

} // namespace ZEF
