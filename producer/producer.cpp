/*
 * Passes the host's calls on to the implementation object, which it creates and solely owns.
 * QueryFile or BeginProcess opens the session, BeginProcess builds the objects that Load returns,
 * and EndProcess destroys them and closes the session.
 */
#include "zef_proe/producer.h"

#include "producer/producer_impl.h"
#include "producer/proe_util.h"

namespace ZEF {

PROEProducer::PROEProducer(const UTF16String& path, PROEProducerOptions* options)
    : impl_(new PROEProducerImpl(path, options)) {}

PROEProducer::~PROEProducer() {
    delete impl_;
    impl_ = nullptr;
}

const FileQueryResult* PROEProducer::QueryFile() {
    return impl_->QueryFile();
}
// Throws GeneralException until a BeginProcess has built the root file.
RootId PROEProducer::RootObjectId() const {
    return impl_->RootObjectId();
}
IObject* PROEProducer::Load(const UTF8String& id) {
    return impl_->Load(id);
}
void PROEProducer::Dispose(const UTF8String& id) {
    impl_->Dispose(id);
}

void PROEProducer::BeginProcess(const IdSet& extensionDataTypeIds, const FilterOptions* filter,
                                const EventManager* events) {
    impl_->BeginProcess(extensionDataTypeIds, filter, events);
}

void PROEProducer::EndProcess() {
    impl_->EndProcess();
}

// Reads the header only, so no toolkit session is started.
bool PROEProducer::IsFileRecognized(const UTF16String& path) {
    bool isAssembly = false;
    return PROEUtil::ProbeFileHeader(path, isAssembly) != PROEUtil::kFileKindNotRecognized;
}

// Copies the names, so the caller keeps its set; a pass already running keeps its earlier
// snapshot.
void PROEProducer::SetCustomAttributeSet(PROECustomAttributeSet* set) {
    impl_->SetCustomAttributeSet(set);
}

} // namespace ZEF
