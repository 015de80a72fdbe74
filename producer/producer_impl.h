// The object behind the exported producer: everything one producer pass owns,
// and the session accessor through which every produced object reaches it.
#pragma once

#include "producer/pass_context.h"
#include "zef/collector.h"
#include "zef/exceptions.h"
#include "zef/ids.h"
#include "zef/idset.h"
#include "zef/options.h"
#include "zef/strings.h"

#include <map>
#include <memory>
#include <vector>

namespace ZEF {

class PROEProducerOptions;
class PROECustomAttributeSet;
class PROEFileProbeRecord;
class PROEFileQueryResult;
class FileQueryResult;

class PROEProducerImpl {
public:
    // A null options pointer means the default options, owned here.
    PROEProducerImpl(const UTF16String& path, PROEProducerOptions* options);
    ~PROEProducerImpl();
    PROEProducerImpl(const PROEProducerImpl&) = delete;
    PROEProducerImpl& operator=(const PROEProducerImpl&) = delete;

    // ---- the host's protocol
    const FileQueryResult* QueryFile();
    RootId RootObjectId() const;
    IObject* Load(const UTF8String& id) const;
    void Dispose(const UTF8String& id);
    void BeginProcess(const IdSet& typeIds, const FilterOptions* filter,
                      const EventManager* events);
    void EndProcess();
    void SetCustomAttributeSet(PROECustomAttributeSet* set);

    // ---- the pass, for every produced object
    // The producer whose session is open; null when there is none.
    static PROEProducerImpl* Current();
    // The pass as the builders see it.
    PROEPassContext& Pass() { return pass_; }

    PROEProducerOptions* Options() const { return options_; }
    const FilterOptions* Filter() const { return filter_; }
    const EventManager* Events() const { return events_; }
    ObjectCollector* Collector() const { return collector_.get(); }
    IdSet* StyleIds() const { return styleIds_.get(); }
    const IdSet& RequestedTypeIds() const { return requestedTypeIds_; }
    bool WantPhysicalMaterial() const { return wantPhysicalMaterial_; }
    bool SemanticPmiRequested() const { return semanticPmiRequested_; }
    bool VisualPmiRequested() const { return visualPmiRequested_; }
    // Semantic PMI is wanted when the filter asks for PMI and the host asked
    // for the semantic extension data; false without filter options.
    bool WantSemanticPmi() const;
    // The producer's own file kind; not recognised when nothing was probed.
    std::uint32_t FileKind() const;
    std::vector<FileException>& PendingFileExceptions() { return pending_; }
    const UTF16String& Path() const { return path_; }
    bool SessionOpen() const { return sessionOpen_; }
    const PROEFileProbeRecord* ProbeRecord() const { return record_.get(); }

    // Adds an object made by the assembly tree or the instance builder, and
    // remembers it by file path (first registration kept).
    void RegisterObject(IObject* object, const UTF16String& path);
    bool FindObjectIdByPath(const UTF16String& path, UTF8String& id) const;
    bool FindFileIdOfChild(const UTF8String& childId, UTF8String& fileId) const;

    // The separator placed between the added folder and the old PATH.
    static const char16_t kPathSeparator;

private:
    bool OpenSession();
    void CloseSession();
    void PostPendingFileExceptions();

    UTF16String path_;
    std::unique_ptr<RootId> rootId_;
    std::unique_ptr<PROEProducerOptions> ownedOptions_;
    PROEProducerOptions* options_;
    bool sessionOpen_ = false;
    bool wantPhysicalMaterial_ = false;
    std::unique_ptr<ObjectCollector> collector_;
    std::unique_ptr<IdSet> styleIds_;
    std::map<UTF16String, UTF8String> pathToObjectId_;
    std::unique_ptr<PROEFileQueryResult> queryResult_;
    std::unique_ptr<PROEFileProbeRecord> record_;
    const EventManager* events_ = nullptr;
    const FilterOptions* filter_ = nullptr;
    std::map<UTF8String, UTF8String> childIdToFileId_;
    IdSet requestedTypeIds_;
    std::vector<FileException> pending_;
    UTF16String savedPath_;
    bool semanticPmiRequested_ = false;
    bool visualPmiRequested_ = false;
    bool processing_ = false;
    PROEPassContext pass_{*this};
};

} // namespace ZEF
