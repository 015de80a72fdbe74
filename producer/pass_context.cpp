/*
 * Answers the builders' questions by forwarding them to the producer that owns this context. Two
 * things are kept here: the snapshot for data objects and the components already reported.
 * BeginProcess stores the requested ids before it calls Begin, which copies them; End leaves an
 * empty snapshot. The snapshot holds shared pointers, so a copy taken during the pass keeps its
 * sets alive afterwards.
 */
#include "producer/pass_context.h"

#include "producer/file_errors.h"
#include "producer/producer_impl.h"
#include "zef/options.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <memory>

namespace ZEF {

const IdSet& PROEPassSnapshot::RequestedTypeIds() const {
    // A static empty set lets the method return a reference that stays valid after the call. A
    // reference to the requested ids lives only as long as some snapshot still shares them.
    static const IdSet kNone;
    return requestedTypeIds ? *requestedTypeIds : kNone;
}

PROEPassContext::PROEPassContext(PROEProducerImpl& producer) : producer_(producer) {}

PROEPassContext* PROEPassContext::Running() {
    PROEProducerImpl* producer = PROEProducerImpl::Current();
    return producer ? &producer->Pass() : nullptr;
}

const FilterOptions* PROEPassContext::Filter() const {
    return producer_.Filter();
}

bool PROEPassContext::Wants(bool (FilterOptions::*query)() const) const {
    const FilterOptions* filter = producer_.Filter();
    return !filter || (filter->*query)();
}

// Does not go through Wants, which answers true without a filter; here a missing filter has to
// mean a full load.
bool PROEPassContext::NoLoad() const {
    const FilterOptions* filter = producer_.Filter();
    return filter && filter->NoLoad();
}

bool PROEPassContext::WantInvisibleWorkFeatures() const {
    const FilterOptions* filter = producer_.Filter();
    return !filter || filter->WantInvisibleWorkFeature();
}

PROEProducerOptions& PROEPassContext::Options() const {
    return *producer_.Options();
}

const EventManager* PROEPassContext::Events() const {
    return producer_.Events();
}

ObjectCollector& PROEPassContext::Collector() const {
    // The producer's constructor creates the collector and EndProcess only empties it, so the
    // pointer is set until the producer is destroyed.
    return *producer_.Collector();
}

IdSet& PROEPassContext::StyleIds() const {
    return *producer_.StyleIds();
}

const IdSet& PROEPassContext::RequestedTypeIds() const {
    return producer_.RequestedTypeIds();
}

bool PROEPassContext::WantPhysicalMaterial() const {
    return producer_.WantPhysicalMaterial();
}

bool PROEPassContext::SemanticPmiRequested() const {
    return producer_.SemanticPmiRequested();
}

bool PROEPassContext::VisualPmiRequested() const {
    return producer_.VisualPmiRequested();
}

bool PROEPassContext::WantSemanticPmi() const {
    return producer_.WantSemanticPmi();
}

std::uint32_t PROEPassContext::FileKind() const {
    return producer_.FileKind();
}

IObject* PROEPassContext::Load(const UTF8String& id) const {
    return producer_.Load(id);
}

// With ProduceFileForComponent on, a file that is not the root also has its children's ids
// recorded, which is what FindFileIdOfChild searches.
void PROEPassContext::RegisterObject(IObject* object, const UTF16String& path) {
    producer_.RegisterObject(object, path);
}

// When the path is unknown, `id` keeps the value the caller gave it.
bool PROEPassContext::FindObjectIdByPath(const UTF16String& path, UTF8String& id) const {
    return producer_.FindObjectIdByPath(path, id);
}

bool PROEPassContext::FindFileIdOfChild(const UTF8String& childId, UTF8String& fileId) const {
    return producer_.FindFileIdOfChild(childId, fileId);
}

// QueryFile can open the session before the host has supplied an event manager, so problems found
// then are queued. The BeginProcess that follows stores the manager and posts the queue; closing
// the session discards what is left.
void PROEPassContext::ReportFileException(const UTF16String& path,
                                          FileException::FileErrorCodeEnum code) {
    const FileException exception = PROEUtil::MakeFileException(path, code);
    if (const EventManager* events = producer_.Events()) {
        const auto event = std::make_unique<ExceptionEvent>(ExceptionEvent::kError, exception);
        // The manager gets a borrowed pointer: the event is destroyed when this block ends.
        events->AddEvent(event.get());
        return;
    }
    producer_.PendingFileExceptions().push_back(exception);
}

void PROEPassContext::ReportNothingProduced(const UTF16String& name) const {
    Util::AddFileException(producer_.Events(), kRoleProducer, name,
                           FileException::kNothingProduced);
}

void PROEPassContext::NoteReportedComponent(const KComponent* component,
                                            FileException::FileErrorCodeEnum code) {
    if (component)
        reportedComponents_.emplace(component, code);
}

// Component and code must both match: a component noted with code 1 is still unreported for code
// 4. Components are compared by address, so entries mean something only while the session that
// gave them is open.
bool PROEPassContext::ReportedComponent(const KComponent* component,
                                        FileException::FileErrorCodeEnum code) const {
    return component && reportedComponents_.count({component, code}) != 0;
}

void PROEPassContext::Begin() {
    snapshot_ = PROEPassSnapshot();
    const PROECustomAttributeSet* wanted = producer_.Options()->CustomAttributeSet();
    if (wanted && !wanted->IsEmpty()) {
        auto copy = std::make_shared<PROECustomAttributeSet>();
        // Clone takes a non-const pointer but only reads from it, so the cast changes nothing in
        // the producer's options.
        copy->Clone(const_cast<PROECustomAttributeSet*>(wanted));
        snapshot_.wantedCustomAttributes = std::move(copy);
    }
    // A copy is needed because the next BeginProcess overwrites the producer's own set.
    snapshot_.requestedTypeIds = std::make_shared<const IdSet>(producer_.RequestedTypeIds());
}

void PROEPassContext::End() {
    snapshot_ = PROEPassSnapshot();
}

} // namespace ZEF
