// The producer of Pro/ENGINEER files: the classes the host calls directly.
#pragma once

#include "zef/producer.h"
#include "zef/strings.h"

#include <set>

#if defined(_WIN32)
#define ZEF_PROE_EXPORT __declspec(dllexport)
#else
#define ZEF_PROE_EXPORT __attribute__((visibility("default")))
#endif

namespace ZEF {

class PROEProducerImpl;

// The Pro/ENGINEER parameter names that the host wants reported as custom
// attributes. Names are compared exactly.
class ZEF_PROE_EXPORT PROECustomAttributeSet {
public:
    PROECustomAttributeSet();
    ~PROECustomAttributeSet();
    PROECustomAttributeSet(const PROECustomAttributeSet&) = delete;
    PROECustomAttributeSet& operator=(const PROECustomAttributeSet&) = delete;

    void Add(const UTF8String& name);
    // Replaces the names by those of `other`; nothing happens for null or for
    // a set that shares this one's names.
    void Clone(PROECustomAttributeSet* other);
    void Delete(const UTF8String& name);
    bool Find(const UTF8String& name) const;
    bool IsEmpty() const;
    // The number of names; at most 2^32 - 1.
    unsigned long Size() const;

private:
    std::set<UTF8String>* names_;
};

// The settings with which the host constructs a producer.
class ZEF_PROE_EXPORT PROEProducerOptions : public BaseOptions {
public:
    PROEProducerOptions();
    ~PROEProducerOptions() override;
    PROEProducerOptions(const PROEProducerOptions&) = delete;
    PROEProducerOptions& operator=(const PROEProducerOptions&) = delete;

    bool WantLayer() const;
    void SetWantLayer(bool value);
    bool ProduceFileForComponent() const;
    void SetProduceFileForComponent(bool value);
    bool ProduceRefFileInfo() const;
    void SetProduceRefFileInfo(bool value);
    // The owned set itself; the host may fill it through this pointer.
    PROECustomAttributeSet* CustomAttributeSet() const;

private:
    struct Block;
    Block* block_;
};

// The producer of one Pro/ENGINEER file. The options must outlive it; a null
// options pointer means the default options.
class ZEF_PROE_EXPORT PROEProducer : public IProducer {
public:
    PROEProducer(const UTF16String& path, PROEProducerOptions* options);
    ~PROEProducer() override;

    const FileQueryResult* QueryFile() override;
    RootId RootObjectId() const override;
    IObject* Load(const UTF8String& id) override;
    void Dispose(const UTF8String& id) override;
    void BeginProcess(const IdSet& extensionDataTypeIds, const FilterOptions* filter,
                      const EventManager* events) override;
    void EndProcess() override;

    // Whether the file's first line names a Pro/ENGINEER model. Opens no
    // session and never throws.
    static bool IsFileRecognized(const UTF16String& path);
    // Replaces the options' parameter names with a copy of `set`'s.
    void SetCustomAttributeSet(PROECustomAttributeSet* set);

private:
    PROEProducerImpl* impl_;
};

} // namespace ZEF
